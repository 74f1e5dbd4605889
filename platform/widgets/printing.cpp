// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/widgets/printing.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include <memory>
#include <stdexcept>

namespace tumblestat {

// Picks the system's default printer and prints a text document on it, page by page.
// UseDefaultPrinter prepares the QPrinter that PrintDocument then opens with a painter. Each
// throws std::runtime_error when the printer cannot be used, so a caller has one kind of failure
// to handle.
void UseDefaultPrinter(QPrinter& printer) {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) throw std::runtime_error("There is no default printer currently selected");
  printer.setOutputFormat(QPrinter::NativeFormat);
  printer.setPrinterName(info.printerName());
  if (!printer.isValid()) throw std::runtime_error("Printer selected is not valid");
}

void PrintDocument(const QTextDocument& document, QPrinter& printer, const QString& jobTitle) {
  // The title and margins must be set before the painter begins, since that starts the job.
  printer.setDocName(jobTitle);
  printer.setFullPage(false);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0));

  QPainter painter;
  if (!painter.begin(&printer)) throw std::runtime_error("Printer selected is not valid");

  // A copy laid out for the printer, so the fonts keep their point sizes.
  std::unique_ptr<QTextDocument> copy(document.clone());
  copy->documentLayout()->setPaintDevice(&printer);
  copy->setDocumentMargin(0);
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  copy->setPageSize(page.size());

  const int pages = copy->pageCount();
  for (int i = 0; i < pages; ++i) {
    // The painter already opened the first page, so a new one is begun only between pages.
    if (i > 0) printer.newPage();
    painter.save();
    // Moves strip i of the document to the top of the sheet: with pages 1000 high, i = 2 brings
    // 2000 to 3000 up to 0 to 1000.
    painter.translate(0, -i * page.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, i * page.height(), page.width(), page.height());
    copy->documentLayout()->draw(&painter, context);
    painter.restore();
  }
  painter.end();
}

}  // namespace tumblestat
