#include "platform/qt/settings/qt_settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <limits>

#include "platform/port_names.h"

namespace platform {
namespace {

std::unique_ptr<QSettings> OpenSettings() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Brasolt Marine", "Kelvane");
}

// QSettings writes its file only once it holds a value; the key exists from its first open.
bool CreateMissingFile(const QString& path) {
  if (QFileInfo::exists(path)) return true;
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || QFileInfo::exists(path);
}

}  // namespace

QtSettingsStore::QtSettingsStore() = default;
QtSettingsStore::~QtSettingsStore() = default;

bool QtSettingsStore::OpenKey() {
  key_ = OpenSettings();
  // The registry creates a key with its first value; a settings file is created here.
#ifndef Q_OS_WIN
  if (!CreateMissingFile(key_->fileName())) {
    key_.reset();
    return false;
  }
#endif
  // A file that cannot be read gives nothing. One with lines that do not parse still gives
  // the values that do, and one that cannot be written still gives its values.
  if (key_->status() == QSettings::AccessError) {
    key_.reset();
    return false;
  }
  return true;
}

std::optional<std::int32_t> QtSettingsStore::ReadInt32(const std::string& name) {
  if (!key_) return std::nullopt;
  const QVariant value = key_->value(QString::fromStdString(name));
  if (!value.isValid()) return std::nullopt;
  bool ok = false;
  const qlonglong number = value.toString().trimmed().toLongLong(&ok);
  if (!ok || number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(number);
}

void QtSettingsStore::WriteInt32(const std::string& name, std::int32_t value) {
  if (key_) key_->setValue(QString::fromStdString(name), value);
}

void QtSettingsStore::CloseKey() {
  if (key_) key_->sync();
  key_.reset();
}

std::string QtSettingsStore::PortDevicePath(const std::string& portName) {
  const std::optional<int> number = PortNumber(portName);
  if (!number) return {};
  const auto settings = OpenSettings();
  // An unquoted path with a comma in it reads back as a list: join it again.
  const QString mapped = settings->value("Ports/COM" + QString::number(*number)).toStringList().join(',');
  if (!mapped.isEmpty()) return mapped.toStdString();
  return DefaultDevicePath(*number);
}

bool QtSettingsStore::WritePortDevicePath(const std::string& portName, const std::string& devicePath) {
  const std::optional<int> number = PortNumber(portName);
  if (!number) return false;
  const auto settings = OpenSettings();
  settings->setValue("Ports/COM" + QString::number(*number), QString::fromStdString(devicePath));
  settings->sync();
  return settings->status() == QSettings::NoError;
}

}  // namespace platform
