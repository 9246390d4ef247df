#include "game/preferences.h"

#include "base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

namespace kv {

namespace {

const QString kSoundKey = QStringLiteral("play/sound");
const QString kDailyWonKey = QStringLiteral("daily/lastWon");
const QString kDailyDaysKey = QStringLiteral("daily/days");

// QSettings takes "/" and "\" as group separators; a set name may hold either (a "\" is a
// plain character in Linux file names), so those and "%" are escaped as %XX.
QString bestTimeKey(const QString& setName, RecordStore store) {
    QString key;
    for (QChar c : setName) {
        if (c == u'%' || c == u'/' || c == u'\\')
            key += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            key += c;
    }
    // The program store's records keep the group of earlier versions.
    return (store == RecordStore::Program ? QStringLiteral("best/")
                                          : QStringLiteral("best-user/")) +
           key;
}

// Whether `bytes` reads as an INI file: UTF-8 text without control characters, every line
// blank, a comment, a [section] or a key=value. QSettings itself reads damaged files
// silently (and reports the damage only now and then), so the file is checked here.
bool readsAsIni(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return false;
    if (text.startsWith(QChar(0xfeff))) // a byte-order mark left by an editor
        text.remove(0, 1);
    for (QChar c : text)
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t')
            return false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#') || line.contains(u'='))
            continue;
        if (!(line.startsWith(u'[') && line.endsWith(u']')))
            return false;
    }
    return true;
}

} // namespace

QString preferencesFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("kelvadore.ini"));
}

std::unique_ptr<QSettings> openPreferences() {
    const QString path = preferencesFile();
    const QFileInfo info(path);
    if (info.exists()) {
        QFile file(path);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly) || !readsAsIni(file.readAll())) {
            qCWarning(lcSettings) << "Preferences not used (not a readable settings file):" << path;
            return nullptr;
        }
    }
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // Only ever replace the file whole: never fall back to writing into it in place.
    settings->setAtomicSyncRequired(true);
    return settings;
}

QVariant readPreference(const QString& key, const QVariant& fallback) {
    const auto settings = openPreferences();
    return settings ? settings->value(key, fallback) : fallback;
}

bool writePreference(const QString& key, const QVariant& value) {
    const auto settings = openPreferences();
    if (!settings)
        return false;
    const bool had = settings->contains(key);
    const QVariant old = settings->value(key);
    settings->setValue(key, value);
    settings->sync();
    if (settings->status() == QSettings::NoError)
        return true;
    // QSettings keeps a change it could not write and shows it to every later reader in this
    // process: put back what the file holds.
    if (had)
        settings->setValue(key, old);
    else
        settings->remove(key);
    qCWarning(lcSettings) << "Could not write" << key << "into" << preferencesFile();
    return false;
}

bool soundOn() {
    const QVariant value = readPreference(kSoundKey, true);
    // A value that is not a truth value (edited by hand) counts as on.
    const QString text = value.toString().trimmed().toLower();
    return !(text == u"false" || text == u"0" || text == u"off");
}

bool setSoundOn(bool on) {
    return writePreference(kSoundKey, on);
}

namespace {

std::optional<int> recordAt(const QString& key) {
    bool ok = false;
    const int seconds = readPreference(key).toString().toInt(&ok);
    // A negative or unreadable record counts as none.
    if (!ok || seconds < 0)
        return std::nullopt;
    return seconds;
}

} // namespace

std::optional<int> bestTime(const QString& setName, RecordStore store, bool programStoreHasSet) {
    if (const std::optional<int> own = recordAt(bestTimeKey(setName, store)))
        return own;
    if (store == RecordStore::User && !programStoreHasSet)
        return recordAt(bestTimeKey(setName, RecordStore::Program));
    return std::nullopt;
}

bool storeBestTime(const QString& setName, int seconds, RecordStore store) {
    return writePreference(bestTimeKey(setName, store), seconds);
}

DailyStreak dailyStreak() {
    const auto settings = openPreferences();
    if (!settings)
        return {};
    const QDate won =
        QDate::fromString(settings->value(kDailyWonKey).toString().trimmed(), Qt::ISODate);
    bool ok = false;
    const int days = settings->value(kDailyDaysKey).toString().toInt(&ok);
    // A record edited into something else counts as none.
    if (!won.isValid() || !ok || days <= 0)
        return {};
    return DailyStreak{won, days};
}

bool storeDailyStreak(const DailyStreak& streak) {
    const auto settings = openPreferences();
    if (!settings)
        return false;
    settings->setValue(kDailyWonKey, streak.lastWon.toString(Qt::ISODate));
    settings->setValue(kDailyDaysKey, streak.days);
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        qCWarning(lcSettings) << "Daily streak not kept: can't write" << preferencesFile();
        return false;
    }
    return true;
}

} // namespace kv
