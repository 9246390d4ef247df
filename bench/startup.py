#!/usr/bin/env python3
"""Start-up of the program against a bare Qt window, in one virtual X server.

Starts the program and a bare Qt window of the same size (build/bench/bench_barewindow)
alternately, several times each, and for each start measures the time from starting the
process to its window being mapped (X MapNotify, watched with xev on the root window) and
the peak resident memory of the process at that moment (VmHWM). Prints the medians, their
ratio and the difference, and whether any browser-engine or OpenGL software-rasteriser
library was already loaded when the window appeared.

Then starts the program once more and watches it for a few seconds while its
advertisement strip loads: its main window must stay the same X window (no unmap, no
destroy, no second window).

Run by hand after a build (needs Xvfb and xev; scripts/setup.sh installs both):

    python3 bench/startup.py [--runs 15] [--build build]

Targets: ratio at most 1.3, memory at most 40 MB above the bare window.

The whole run sits in a network namespace of its own where it can (unshare -n, as root),
so the program's request for the advertisement page never leaves the machine.
"""

import argparse
import os
import queue
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RATIO_TARGET = 1.3
MEMORY_TARGET_MB = 40
# Libraries whose presence at map time means start-up paid for the engine or for OpenGL.
HEAVY = ("libQt6WebEngine", "libLLVM", "swrast_dri", "llvmpipe", "libgallium")


class RootWatcher:
    """Reads xev's report of the root window's children: creation, mapping, unmapping and
    destruction of top-level windows, each with the time it arrived."""

    def __init__(self, display):
        # Line-buffered: xev writes through stdio, which would hold events back in a pipe.
        self.proc = subprocess.Popen(
            ["stdbuf", "-oL", "xev", "-display", display, "-root", "-event", "substructure"],
            stdout=subprocess.PIPE, text=True, bufsize=1)
        self.events = queue.Queue()
        self.stop_pid = None  # stopped (SIGSTOP) at its first map
        threading.Thread(target=self._read, daemon=True).start()

    # Lines of each event xev prints; an event is handled as soon as its last line is in
    # (xev starts each event with a blank line, so waiting for the next one would be late).
    LINES = {"CreateNotify": 3, "MapNotify": 2, "UnmapNotify": 2, "DestroyNotify": 2}

    def _read(self):
        block = []
        for line in self.proc.stdout:
            line = line.strip()
            if not line:
                block = []
                continue
            block.append(line)
            head = block[0].split(" event", 1)[0]
            if len(block) == self.LINES.get(head, 0):
                self._parse(block)

    def _parse(self, block):
        head = block[0].split(" event", 1)[0]
        if head not in ("CreateNotify", "MapNotify", "UnmapNotify", "DestroyNotify"):
            return
        fields = " ".join(block[1:]).replace(",", " ").split()
        window = None
        for i, word in enumerate(fields):
            if word == "window" and i + 1 < len(fields):
                window = fields[i + 1]
        override = "override YES" in " ".join(block)
        now = time.monotonic()
        if head == "MapNotify" and not override and self.stop_pid:
            # Frozen where it is, so that what it loaded and holds is read as of the map.
            try:
                os.kill(self.stop_pid, signal.SIGSTOP)
            except ProcessLookupError:
                pass
            self.stop_pid = None
        self.events.put((now, head, window, override))

    def drain(self):
        while True:
            try:
                self.events.get_nowait()
            except queue.Empty:
                return

    def wait_map(self, deadline):
        """The first map of a top-level window (not override-redirect) before deadline."""
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                event = self.events.get(timeout=left)
            except queue.Empty:
                return None
            if event[1] == "MapNotify" and not event[3]:
                return event

    def collect(self, seconds):
        end = time.monotonic() + seconds
        got = []
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return got
            try:
                got.append(self.events.get(timeout=left))
            except queue.Empty:
                return got

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def heavy_libraries(pid):
    found = set()
    try:
        with open(f"/proc/{pid}/maps") as f:
            for line in f:
                path = line.split()[-1] if len(line.split()) >= 6 else ""
                for name in HEAVY:
                    if name in path:
                        found.add(os.path.basename(path))
    except OSError:
        pass
    return sorted(found)


def start_once(command, env, watcher, timeout=30.0):
    watcher.drain()
    # The clock starts right before the fork, the same way for both programs.
    t0 = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    watcher.stop_pid = proc.pid
    event = watcher.wait_map(t0 + timeout)
    if event is None:
        proc.kill()
        proc.wait()
        raise RuntimeError(f"{command[0]}: no window within {timeout} s")
    watcher.stop_pid = None
    mapped_ms = (event[0] - t0) * 1000.0
    rss = peak_rss_mb(proc.pid)
    heavy = heavy_libraries(proc.pid)
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    return mapped_ms, rss, heavy


def watch_window(command, env, watcher, seconds):
    """Starts the program, waits for its window and reports what happened to the
    top-level windows during `seconds` after that."""
    watcher.drain()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    event = watcher.wait_map(time.monotonic() + 30.0)
    if event is None:
        proc.kill()
        proc.wait()
        raise RuntimeError("the program showed no window")
    first = event[2]
    later = watcher.collect(seconds)
    heavy = heavy_libraries(proc.pid)
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    return first, later, heavy


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"))
    parser.add_argument("--runs", type=int, default=15, help="starts of each program")
    parser.add_argument("--watch", type=float, default=6.0,
                        help="seconds to watch the main window while the strip loads")
    parser.add_argument("--no-netns", action="store_true",
                        help="do not move into a network namespace of its own")
    args = parser.parse_args()

    if not args.no_netns and os.environ.get("KV_STARTUP_IN_NETNS") != "1":
        if shutil.which("unshare") and subprocess.call(
                ["unshare", "-n", "true"], stderr=subprocess.DEVNULL) == 0:
            env = dict(os.environ, KV_STARTUP_IN_NETNS="1")
            return subprocess.call(["unshare", "-n", sys.executable] + sys.argv, env=env)
        print("(no network namespace of its own: unshare -n is not allowed here)")

    build = os.path.abspath(args.build)
    program = os.path.join(build, "bin", "kelvadore")
    bare = os.path.join(build, "bench", "bench_barewindow")
    for path in (program, bare):
        if not os.access(path, os.X_OK):
            sys.exit(f"missing {path}: build first (bash scripts/build.sh)")
    for tool in ("Xvfb", "xev"):
        if not shutil.which(tool):
            sys.exit(f"missing {tool}: run scripts/setup.sh")

    runtime = tempfile.mkdtemp(prefix="kv-startup-")
    # Xvfb picks a free display itself and tells which on a pipe.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             "1920x1080x24", "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            sys.exit("Xvfb did not start")
        display = ":" + number
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=runtime, HOME=runtime, XDG_DATA_HOME=runtime + "/data",
                   XDG_CONFIG_HOME=runtime + "/config", XDG_CACHE_HOME=runtime + "/cache")
        env.pop("QT_QUICK_BACKEND", None)
        watcher = RootWatcher(display)
        time.sleep(0.5)

        # One start of each first, not counted: the disk cache warms up.
        start_once([program], env, watcher)
        start_once([bare], env, watcher)

        times = {"program": [], "bare": []}
        memory = {"program": [], "bare": []}
        heavy_seen = set()
        for _ in range(args.runs):
            for name, command in (("program", [program]), ("bare", [bare])):
                ms, rss, heavy = start_once(command, env, watcher)
                times[name].append(ms)
                memory[name].append(rss)
                if name == "program":
                    heavy_seen.update(heavy)

        t_prog = statistics.median(times["program"])
        t_bare = statistics.median(times["bare"])
        m_prog = statistics.median(memory["program"])
        m_bare = statistics.median(memory["bare"])
        ratio = t_prog / t_bare
        print(f"starts of each: {args.runs}, alternating, one X server ({display})")
        print(f"time to window mapped, median: program {t_prog:.0f} ms, "
              f"bare window {t_bare:.0f} ms, ratio {ratio:.2f} (target <= {RATIO_TARGET})")
        print(f"  program runs: {' '.join(f'{t:.0f}' for t in times['program'])}")
        print(f"  bare runs:    {' '.join(f'{t:.0f}' for t in times['bare'])}")
        print(f"peak resident memory when mapped, median: program {m_prog:.1f} MB, "
              f"bare window {m_bare:.1f} MB, difference {m_prog - m_bare:.1f} MB "
              f"(target <= {MEMORY_TARGET_MB} MB)")
        print("engine or OpenGL libraries loaded when the window appeared: " +
              (", ".join(sorted(heavy_seen)) if heavy_seen else "none"))

        ok = ratio <= RATIO_TARGET and m_prog - m_bare <= MEMORY_TARGET_MB and not heavy_seen
        if args.watch > 0:
            first, later, heavy = watch_window([program], env, watcher, args.watch)
            replaced = [e for e in later if e[1] in ("UnmapNotify", "DestroyNotify")
                        and e[2] == first]
            others = [e for e in later if e[1] == "MapNotify" and not e[3]]
            print(f"main window {first} over {args.watch:.0f} s while the strip loads: "
                  f"{'unmapped or destroyed' if replaced else 'kept'}"
                  f"{', other windows mapped: ' + str(len(others)) if others else ''}; "
                  f"engine loaded by then: {'yes' if heavy else 'no'}")
            ok = ok and not replaced and not others
        print("targets met" if ok else "targets NOT met")
        watcher.close()
        return 0 if ok else 1
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
