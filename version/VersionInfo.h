// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

// Reads ten string values of an executable's version resource, for one
// language (LangId) and code page 1252. Give it an owner and it goes with it.
class TVersionInfo : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString LangId READ LangId WRITE setLangId)
  Q_PROPERTY(QString ExeName READ ExeName WRITE setExeName)
  Q_PROPERTY(QString CompanyName READ CompanyName)
  Q_PROPERTY(QString FileDescription READ FileDescription)
  Q_PROPERTY(QString FileVersion READ FileVersion)
  Q_PROPERTY(QString InternalName READ InternalName)
  Q_PROPERTY(QString LegalCopyright READ LegalCopyright)
  Q_PROPERTY(QString LegalTradeMarks READ LegalTradeMarks)
  Q_PROPERTY(QString OriginalFilename READ OriginalFilename)
  Q_PROPERTY(QString ProductName READ ProductName)
  Q_PROPERTY(QString ProductVersion READ ProductVersion)
  Q_PROPERTY(QString Comments READ Comments)

 public:
  // LangId "0C09", ExeName the running program's own file, every value empty.
  explicit TVersionInfo(QObject* owner = nullptr);

  // Fills the ten values from the version resource of ExeName. A file without
  // version data leaves them as they were; a key that is not found gives an
  // empty value. Raises nothing.
  void LoadVersionInfo();

  QString LangId() const { return langId_; }
  void setLangId(const QString& id) { langId_ = id; }
  QString ExeName() const { return exeName_; }
  void setExeName(const QString& name) { exeName_ = name; }

  QString CompanyName() const { return values_[0]; }
  QString FileDescription() const { return values_[1]; }
  QString FileVersion() const { return values_[2]; }
  QString InternalName() const { return values_[3]; }
  QString LegalCopyright() const { return values_[4]; }
  QString LegalTradeMarks() const { return values_[5]; }
  QString OriginalFilename() const { return values_[6]; }
  QString ProductName() const { return values_[7]; }
  QString ProductVersion() const { return values_[8]; }
  QString Comments() const { return values_[9]; }

 private:
  QString langId_;
  QString exeName_;
  QString values_[10];
};
