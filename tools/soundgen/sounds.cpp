// The synthesised sound files, compiled in as resources under :/sounds/.
