// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/PrintedReport.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QChart>

#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <cmath>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "stats/product.h"

namespace tumblestat {
namespace {

// Turns a PrintedReport into painted pages, either on a device the caller supplies or as a PDF
// held in memory. The report becomes one QTextDocument: DocumentBuilder appends the title, notes,
// tables and sections block by block, and puts each chart in as a single object character whose
// format holds an index into ChartObjects. Headings are moved off page ends once all the text is
// in, since that depends on where later blocks land. Only then is the page count taken and the
// document drawn once per page, shifted up and clipped, with a footer below.
constexpr int kChartObject = QTextFormat::UserObject + 1;
// Set on a chart's character format, this holds the number Add returned, by which the layout's
// callbacks find the scene again.
constexpr int kChartIndex = QTextFormat::UserProperty + 1;
constexpr qreal kBodyPoints = 10;

// The charts of one document, each laid out in its own scene at the size
// it is drawn, and drawn where the text layout places its character.
class ChartObjects : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  // Fills and lays out the chart at once and returns its index, counted from 0. Scenes are only
  // ever appended, so an index stays good as long as this object lives.
  int Add(const PrintedChart& printed, const QSizeF& size) {
    auto scene = std::make_unique<QGraphicsScene>();
    auto* chart = new QChart;
    scene->addItem(chart);  // the scene owns it
    chart->setTheme(QChart::ChartThemeLight);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    printed.fill(*chart);
    // Painting follows without a return to the event loop, so the pending layout is carried out
    // here.
    chart->layout()->activate();
    // This rectangle is both the space the text leaves free and the area that is drawn. Left
    // unset, it would follow the bounding box of the scene's items.
    scene->setSceneRect(chart->geometry());
    scenes_.push_back(std::move(scene));
    return static_cast<int>(scenes_.size()) - 1;
  }

  QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
    return Scene(format).sceneRect().size();
  }
  // The page being drawn, in document coordinates. Charts set clips of
  // their own in place of the painter's, so one that belongs to the next
  // page is left out here rather than clipped.
  void SetPage(const QRectF& page) { page_ = page; }

  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                  const QTextFormat& format) override {
    if (!page_.contains(rect)) return;
    QGraphicsScene& scene = Scene(format);
    // The layout reserved the size that intrinsicSize gave, so source and target match and the
    // chart is not rescaled.
    scene.render(painter, rect, scene.sceneRect());
  }

 private:
  QGraphicsScene& Scene(const QTextFormat& format) {
    return *scenes_.at(static_cast<std::size_t>(format.intProperty(kChartIndex)));
  }
  std::vector<std::unique_ptr<QGraphicsScene>> scenes_;
  QRectF page_;
};

// Builds the document with a cursor, measuring text on the device it is
// printed on so that tab stops fall where the text is.
class DocumentBuilder {
 public:
  DocumentBuilder(QTextDocument& document, QPaintDevice& device, ChartObjects& charts)
      : document_(document), device_(device), charts_(charts), cursor_(&document) {
    // Copied once, so the document's default font has to be set before the builder is made.
    base_ = document.defaultFont();
  }

  void Title(const QString& text) {
    QFont font = base_;
    font.setPointSizeF(16);
    font.setBold(true);
    Line(text, font, 0);
  }
  void Note(const QString& text) {
    QFont font = base_;
    font.setPointSizeF(8);
    Line(text, font, 0);
  }
  void Heading(const QString& text) {
    QFont font = base_;
    font.setPointSizeF(13);
    font.setBold(true);
    Line(text, font, QFontMetricsF(font, &device_).height());
    // The cursor is still in the heading's block here. The number stays valid because blocks are
    // only appended, and later only reformatted.
    headings_.push_back(cursor_.block().blockNumber());
  }

  // Where a heading would end a page with its first lines on the next, the
  // section starts on the next page instead.
  void KeepHeadingsWithTheirText(qreal pageHeight) {
    constexpr int kKeptLines = 2;
    QAbstractTextDocumentLayout* layout = document_.documentLayout();
    for (const int number : headings_) {
      const QTextBlock heading = document_.findBlockByNumber(number);
      // A table row or a row of charts counts as one block. Near the end the last block stands in:
      // with 11 blocks, heading 9 would want block 11 and gets 10.
      const QTextBlock kept =
          document_.findBlockByNumber(std::min(number + kKeptLines, document_.blockCount() - 1));
      const QRectF top = layout->blockBoundingRect(heading);
      const QRectF bottom = layout->blockBoundingRect(kept);
      const auto pageOf = [&](qreal y) { return static_cast<int>(y / pageHeight); };
      // With pages 1000 high, a heading at 980 whose kept text ends at 1030 spans pages 0 and 1
      // and is moved. The 1 taken off the bottom lets text ending exactly at 1000 still count as
      // page 0.
      if (pageOf(top.top()) == pageOf(bottom.bottom() - 1)) continue;
      QTextCursor at(heading);
      QTextBlockFormat format = heading.blockFormat();
      format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      at.setBlockFormat(format);
    }
  }
  void Text(const QString& text) { Line(text, base_, 0); }

  // Each row becomes one block with tabs between its cells. All rows share the same tab stops,
  // worked out from the widest cell of each column.
  void Table(const PrintedTable& table) {
    QFont bold = base_;
    bold.setBold(true);
    const QFontMetricsF plain(base_, &device_), strong(bold, &device_);
    std::vector<qreal> widths;
    const auto measure = [&](const QStringList& cells, const QFontMetricsF& metrics) {
      for (qsizetype i = 0; i < cells.size(); ++i) {
        // The list grows to the longest row, so the header may be empty or shorter than the rows.
        if (widths.size() <= static_cast<std::size_t>(i)) widths.push_back(0);
        widths[static_cast<std::size_t>(i)] =
            std::max(widths[static_cast<std::size_t>(i)], metrics.horizontalAdvance(cells[i]));
      }
    };
    measure(table.header, strong);
    for (const QStringList& row : table.rows) measure(row, plain);

    QList<QTextOption::Tab> tabs;
    const qreal gap = plain.horizontalAdvance(QStringLiteral("MMM"));
    qreal x = widths.empty() ? 0 : widths[0];
    // Column 0 starts at the margin and needs no stop. For widths 40, 30, 50 and a gap of 20,
    // numeric columns get right tabs at 90 and 160, where they end; otherwise left tabs stand at
    // 60 and 110, where they begin.
    for (std::size_t i = 1; i < widths.size(); ++i) {
      if (table.numeric) {
        x += gap + widths[i];
        tabs << QTextOption::Tab(x, QTextOption::RightTab);
      } else {
        x += gap;
        tabs << QTextOption::Tab(x, QTextOption::LeftTab);
        x += widths[i];
      }
    }
    QTextBlockFormat format;
    format.setTabPositions(tabs);
    format.setTopMargin(plain.height() / 2);
    // The half line of space belongs to the header's block; the format is then reused for the rows
    // without it.
    if (!table.header.isEmpty()) Block(table.header.join(u'\t'), bold, format);
    format.setTopMargin(0);
    for (const QStringList& row : table.rows) Block(row.join(u'\t'), base_, format);
  }

  // A section's charts: one the full width; several two to a row, side by
  // side as in their window, so that a second chart never stands alone on
  // a page of its own.
  void Charts(const QList<PrintedChart>& charts, qreal width) {
    // Only a lone chart keeps its own aspect. Paired charts share one, so that both in a row are
    // equally high.
    if (charts.size() == 1) return Row({charts.front()}, width, charts.front().aspect);
    const qreal gap = QFontMetricsF(base_, &device_).height();
    // Leaves room for the space character between the two. For a width of 700 and a gap of 15,
    // each chart is 341 wide, which leaves 18; if the pair did not fit, the second would wrap to a
    // line below.
    const qreal half = std::floor((width - gap) / 2) - 1;
    for (qsizetype i = 0; i < charts.size(); i += 2) {
      Row(charts.mid(i, 2), half, kSideBySideAspect);
    }
  }

 private:
  // Taller than a chart the full width, so that half as wide it still reads.
  static constexpr qreal kSideBySideAspect = 0.8;

  // The charts are characters in one block, so those that fit on one line move to the next page
  // together.
  void Row(const QList<PrintedChart>& charts, qreal width, qreal aspect) {
    QTextBlockFormat block;
    block.setTopMargin(QFontMetricsF(base_, &device_).height() / 2);
    StartBlock(block);
    for (qsizetype i = 0; i < charts.size(); ++i) {
      if (i > 0) cursor_.insertText(QStringLiteral(" "));
      QTextCharFormat object;
      object.setObjectType(kChartObject);
      object.setProperty(kChartIndex, charts_.Add(charts[i], QSizeF(width, width * aspect)));
      cursor_.insertText(QString(QChar::ObjectReplacementCharacter), object);
    }
  }

  void Line(const QString& text, const QFont& font, qreal topMargin) {
    QTextBlockFormat format;
    format.setTopMargin(topMargin);
    Block(text, font, format);
  }
  void Block(const QString& text, const QFont& font, const QTextBlockFormat& format) {
    StartBlock(format);
    QTextCharFormat chars;
    chars.setFont(font);
    cursor_.insertText(text, chars);
  }
  void StartBlock(const QTextBlockFormat& format) {
    // A new document already holds one empty block. The first text takes it over, or the report
    // would open with a blank line.
    if (first_) {
      cursor_.setBlockFormat(format);
      first_ = false;
    } else {
      cursor_.insertBlock(format);
    }
  }

  QTextDocument& document_;
  QPaintDevice& device_;
  ChartObjects& charts_;
  QTextCursor cursor_;
  QFont base_;
  bool first_ = true;
  std::vector<int> headings_;  // block numbers
};

}  // namespace

QPageLayout ReportPageLayout(const QLocale& locale) {
  // Where Letter is the paper in the shops.
  static constexpr QLocale::Territory kLetter[] = {
      QLocale::UnitedStates, QLocale::Canada,           QLocale::Mexico,    QLocale::Philippines,
      QLocale::Chile,        QLocale::Colombia,         QLocale::Venezuela, QLocale::PuertoRico,
      QLocale::CostaRica,    QLocale::Guatemala,        QLocale::Panama,    QLocale::ElSalvador,
      QLocale::Nicaragua,    QLocale::DominicanRepublic};
  // The territory decides, not the language: Spanish as used in Mexico gives Letter, as used in
  // Spain A4.
  const bool letter =
      std::find(std::begin(kLetter), std::end(kLetter), locale.territory()) != std::end(kLetter);
  return QPageLayout(QPageSize(letter ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

void PaintReport(const PrintedReport& report, QPagedPaintDevice& device) {
  QPainter painter;
  if (!painter.begin(&device)) throw std::runtime_error("Printer selected is not valid");

  QFont footerFont = QGuiApplication::font();
  footerFont.setPointSizeF(8);
  const QFontMetricsF footerMetrics(footerFont, &device);
  const QSizeF page(device.width(), device.height());
  // The page number's line and a line's space above it.
  const qreal footer = footerMetrics.height() * 3;
  // With a footer font 12 high and a page of 1000, the body gets 964 and the footer text the last
  // 12, which leaves 24 clear between them.
  const QSizeF body(page.width(), page.height() - footer);

  QTextDocument document;
  // The layout then measures at the device's resolution, as the builder does for its tab stops.
  document.documentLayout()->setPaintDevice(&device);
  // The device's page margins are enough. A margin here would also narrow the lines below
  // body.width(), which the charts are sized to fill.
  document.setDocumentMargin(0);
  QFont base = QGuiApplication::font();
  base.setPointSizeF(kBodyPoints);
  document.setDefaultFont(base);
  document.setPageSize(body);
  ChartObjects charts;
  // Must come before the first chart is inserted, so that the layout can ask for its size.
  document.documentLayout()->registerHandler(kChartObject, &charts);

  DocumentBuilder builder(document, device, charts);
  builder.Title(report.title);
  for (const QString& note : report.notes) builder.Note(note);
  builder.Table(report.inputs);
  for (const PrintedSection& section : report.sections) {
    builder.Heading(section.heading);
    for (const QString& line : section.lines) builder.Text(line);
    for (const PrintedTable& table : section.tables) builder.Table(table);
    if (!section.charts.isEmpty()) builder.Charts(section.charts, body.width());
  }
  builder.KeepHeadingsWithTheirText(body.height());

  // Taken after the headings have moved, as a break may add a page and every footer prints the
  // total.
  const int pages = document.pageCount();
  for (int i = 0; i < pages; ++i) {
    // Beginning the painter has already opened the first page.
    if (i > 0 && !device.newPage()) throw std::runtime_error("Printer selected is not valid");
    painter.save();
    painter.translate(0, -i * body.height());
    QAbstractTextDocumentLayout::PaintContext context;
    // The clip is in document coordinates, as the painter has been shifted: for page index 2 and a
    // body of 964 it starts at 1928, which lands at the top of the paper.
    context.clip = QRectF(QPointF(0, i * body.height()), body);
    painter.setClipRect(context.clip);
    charts.SetPage(context.clip);
    document.documentLayout()->draw(&painter, context);
    // Undoes the shift and the clip, both of which would keep the footer off the page.
    painter.restore();
    painter.setFont(footerFont);
    const QRectF line(0, page.height() - footerMetrics.height(), page.width(),
                      footerMetrics.height());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, report.title);
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
  }
  // Ended by hand because the destructor could not report a failure to finish the output.
  if (!painter.end()) throw std::runtime_error("Printer selected is not valid");
}

QByteArray ReportPdf(const PrintedReport& report, const QPageLayout& layout) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    // The screen's resolution, at which the charts are laid out: their
    // text then has the same size relative to them as on screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Has to be set before PaintReport, which takes the page size and font metrics from the
    // device. At 96 dots per inch, A4 less its margins is 180 mm or about 680 dots wide, so a
    // full-width chart of aspect 0.55 is about 374 high.
    writer.setResolution(screen ? qRound(screen->logicalDotsPerInch()) : 96);
    writer.setPageLayout(layout);
    writer.setTitle(report.title);
    writer.setCreator(
        QStringLiteral("%1 %2").arg(QString::fromUtf8(ProductName.data(), ProductName.size()),
                                    QString::fromUtf8(FileVersion.data(), FileVersion.size())));
    // The writer goes out of scope right after this, so nothing can still write to the buffer when
    // its bytes are taken.
    PaintReport(report, writer);
  }
  return buffer.data();
}

}  // namespace tumblestat

#include "PrintedReport.moc"
