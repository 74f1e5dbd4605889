// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SharedText.h"

#include <QLineEdit>

namespace tumblestat {

// Keeps the text of several line edits equal. Bind() settles the starting text and then listens to
// the field; from there an edit passes through Set(), which stores it and writes it to the other
// fields.
void SharedText::Bind(QLineEdit* field) {
  if (set_) {
    field->setText(text_);
  } else {
    text_ = field->text();
    set_ = true;
  }
  fields_ << field;
  connect(field, &QLineEdit::textChanged, this,
          [this, field](const QString& text) { Set(text, field); });
}

void SharedText::SetText(const QString& text) {
  set_ = true;
  Set(text, nullptr);
}

void SharedText::Set(const QString& text, QLineEdit* from) {
  text_ = text;
  for (const QPointer<QLineEdit>& field : fields_) {
    // setText() emits textChanged, which enters Set() again; comparing the texts ends that. A
    // field already destroyed reads as null.
    if (field && field != from && field->text() != text) field->setText(text);
  }
}

}  // namespace tumblestat
