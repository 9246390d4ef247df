#pragma once
// A configuration folder of the test's own: preferences and records go to a new, empty
// temporary folder (XDG_CONFIG_HOME), never to those of another test or of the user.
// Qt Core only, for the core tests too.

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kvtest {

class TemporaryConfigFolder {
  public:
    // Makes a new empty folder and points XDG_CONFIG_HOME at it; the folder before is
    // removed. False when the folder can't be made (XDG_CONFIG_HOME is then left alone).
    [[nodiscard]] bool renew() {
        auto folder = std::make_unique<QTemporaryDir>();
        if (!folder->isValid())
            return false;
        folder_ = std::move(folder);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_->path()));
        return true;
    }
    // The folder XDG_CONFIG_HOME points at; empty before the first renew().
    QString path() const { return folder_ ? folder_->path() : QString(); }

  private:
    std::unique_ptr<QTemporaryDir> folder_;
};

} // namespace kvtest
