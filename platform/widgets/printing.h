// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QPrinter;
class QTextDocument;

namespace tumblestat {

// Points `printer` at the system's default printer. Throws std::runtime_error
// with "There is no default printer currently selected" when there is none.
void UseDefaultPrinter(QPrinter& printer);

// Prints the document as one job titled `jobTitle`, laid out over the whole
// printable area with no margins of its own, page after page; an empty
// document gives one blank page. Throws "Printer selected is not valid" when
// the printer cannot be opened.
void PrintDocument(const QTextDocument& document, QPrinter& printer, const QString& jobTitle);

}  // namespace tumblestat
