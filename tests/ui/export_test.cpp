// What the window saves: the frames and the shown channels as CSV, the chart
// as PNG, SVG or on the clipboard; and the files it cannot write.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include "chart_probe.h"
#include "shown_window.h"
#include "support/run_program.h"
#include "ui/store/telemetry_store.h"

namespace kestrovan::ui::testing {
namespace {

class ExportTest : public ShownWindowTest {
 protected:
  // The batch decoder's CSV of a log.
  QByteArray BatchCsv(const QString& log) {
    const QString csv = dir.filePath(QStringLiteral("batch.csv"));
    const auto batch = kestrovan::testing::RunProgram(
        KESTROVAN_DECODE_PROGRAM, {"--no-report", "--csv", csv.toStdString(), log.toStdString()},
        {"LC_ALL=C"});
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    return ReadBytes(csv);
  }
  // Chooses `path` in the Save dialog and runs an entry of a menu.
  void SaveWith(const char* action, const QString& path) {
    platform.NextSaveFile = path;
    Control<QAction>(form, QLatin1String(action))->trigger();
  }
};

TEST_F(ExportTest, FramesAsCsvAreTheBatchDecodersBytes) {
  for (const char* fixture : {"ui-not-whole.txt", "ui-three-frames.txt", "ui-no-frames.txt"}) {
    SCOPED_TRACE(fixture);
    const QString log = Copy(fixture);
    Open(log);
    const QString out = dir.filePath(QStringLiteral("frames.csv"));
    SaveWith("MenuExportFrames", out);
    EXPECT_EQ(ReadBytes(out), BatchCsv(log));
    // The dialog proposed a name beside the log.
    EXPECT_EQ(platform.SaveSuggestions.back(),
              dir.filePath(QFileInfo(log).completeBaseName() + QStringLiteral("-frames.csv")));
  }
  const QString sample = SampleLog();
  Open(sample);
  const QString out = dir.filePath(QStringLiteral("sample.csv"));
  SaveWith("MenuExportFrames", out);
  EXPECT_EQ(ReadBytes(out), BatchCsv(sample));
  EXPECT_TRUE(ReadBytes(out).contains(",yes\r\n"));
  // The sample's lines carry times of day under a dated pass header.
  EXPECT_TRUE(ReadBytes(out).contains("\r\n1,1203340,2009-05-30T10:14:00Z,,1,"));
  EXPECT_EQ(platform.SaveTitles.back(), QStringLiteral("Export Frames as CSV"));
}

// With limits in force the frames CSV gains the Limits column, byte for byte
// as --csv --limits writes it (persistence 3: an episode's first frames say
// what was known as they arrived).
TEST_F(ExportTest, FramesAsCsvWithLimitsAreTheBatchDecodersBytes) {
  const QString sample = SampleLog();
  const QString limits = dir.filePath(QStringLiteral("limits.toml"));
  WriteBytes(limits, ReadBytes(QStringLiteral(KESTROVAN_EXAMPLES "/limits.toml")) +
                         "\n[solar_panel_1_current]\nyellow_high = 100\npersistence = 3\n");
  const QString batch = dir.filePath(QStringLiteral("batch.csv"));
  const auto run =
      kestrovan::testing::RunProgram(KESTROVAN_DECODE_PROGRAM,
                                     {"--no-report", "--limits", limits.toStdString(), "--csv",
                                      batch.toStdString(), sample.toStdString()},
                                     {"LC_ALL=C"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Open(sample);
  form.UseLimitsFile(QFile::encodeName(limits).toStdString());
  const QString out = dir.filePath(QStringLiteral("sample.csv"));
  SaveWith("MenuExportFrames", out);
  EXPECT_EQ(ReadBytes(out), ReadBytes(batch));
  EXPECT_TRUE(ReadBytes(out).contains(",red: Battery Voltage red high\r\n"));
  // Without limits, no column.
  Trigger(form, "MenuNoLimits");
  SaveWith("MenuExportFrames", out);
  EXPECT_EQ(ReadBytes(out), BatchCsv(sample));
}

// A log longer than 999 frames: the CSV holds every frame, as the batch
// decoder's does.
TEST_F(ExportTest, FramesAsCsvOfALongLogHoldEveryFrame) {
  QByteArray log;
  for (int n = 1; n <= 1004; ++n) {
    log += QByteArray("kestrovan.org ") +
           QString::asprintf("%02X%02X%02X", n & 0xFF, (n >> 8) & 0xFF, 0).toLatin1() +
           "0000000000000000000000000000000004000000000000\r\n";
  }
  const QString path = dir.filePath(QStringLiteral("long.txt"));
  WriteBytes(path, log);
  Open(path);
  const QString out = dir.filePath(QStringLiteral("long.csv"));
  SaveWith("MenuExportFrames", out);
  EXPECT_EQ(platform.SaveTitles.back(), QStringLiteral("Export Frames as CSV"));
  EXPECT_EQ(ReadBytes(out), BatchCsv(path));
}

TEST_F(ExportTest, ShownChannelsAsCsvHoldTheBatchDecodersCells) {
  // Decoded back, every cell equals the batch decoder's cell of the same
  // frame and column.
  const auto expectBatchCells = [this](const QString& log, const QString& out) {
    const QList<QByteArray> shown = ReadBytes(out).split('\n');
    const QList<QByteArray> full = BatchCsv(log).split('\n');
    ASSERT_EQ(shown.size(), full.size());
    const QList<QByteArray> fullHeader = full[0].trimmed().split(',');
    const QList<QByteArray> header = shown[0].trimmed().split(',');
    for (int line = 1; line < shown.size() - 1; ++line) {
      SCOPED_TRACE(line);
      EXPECT_TRUE(shown[line].endsWith("\r"));
      const QList<QByteArray> cells = shown[line].trimmed().split(',');
      const QList<QByteArray> fullCells = full[line].trimmed().split(',');
      ASSERT_EQ(cells.size(), header.size());
      for (int c = 0; c < header.size(); ++c) {
        const int fullColumn = static_cast<int>(fullHeader.indexOf(header[c]));
        ASSERT_GE(fullColumn, 0) << header[c].toStdString();
        // The frame text holds a comma nowhere, so plain splitting lines up.
        EXPECT_EQ(cells[c], fullCells[fullColumn]) << header[c].toStdString();
      }
    }
  };
  const QString log = Copy("ui-not-whole.txt");
  Open(log);
  QWidget* add = Control<QWidget>(form, "Option1(25)");
  QTest::mouseClick(add, Qt::LeftButton, Qt::ControlModifier, add->rect().center());
  const QString out = dir.filePath(QStringLiteral("shown.csv"));
  SaveWith("ExportShownChannels", out);
  EXPECT_EQ(ReadBytes(out).split('\n')[0].trimmed().split(','),
            (QList<QByteArray>{"Frame", "BusTime", "Received (UTC)", "Stations",
                               "Solar Panel 1 [mA]", "Median Crd Temp [C]", "Whole frame"}));
  expectBatchCells(log, out);
  EXPECT_TRUE(ReadBytes(out).split('\n')[2].endsWith(",no\r"));

  // A log whose lines carry receive times: the same times as the batch decoder's.
  const QString sample = SampleLog();
  Open(sample);
  SaveWith("ExportShownChannels", out);
  EXPECT_TRUE(ReadBytes(out).contains(",2009-05-30T10:14:10Z,,"));
  expectBatchCells(sample, out);
}

TEST_F(ExportTest, TheChartAsPngSvgAndOnTheClipboard) {
  Open(SampleLog());
  const QSize size = Chart()->size();

  for (const char* action : {"SaveChartPng", "MenuExportChart"}) {
    SCOPED_TRACE(action);
    const QString png = dir.filePath(QStringLiteral("chart-%1.png").arg(QLatin1String(action)));
    SaveWith(action, png);
    QImage image;
    ASSERT_TRUE(image.load(png));
    EXPECT_EQ(image.size(), size * image.devicePixelRatio());
  }

  for (const char* action : {"SaveChartSvg", "MenuExportChart"}) {
    SCOPED_TRACE(action);
    const QString svg = dir.filePath(QStringLiteral("chart-%1.svg").arg(QLatin1String(action)));
    SaveWith(action, svg);
    const QByteArray text = ReadBytes(svg);
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    QSvgRenderer renderer(text);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), size));
    // A vector drawing, no picture.
    EXPECT_FALSE(text.contains("<image"));
  }

  // Export Chart without a suffix writes a PNG and adds the suffix.
  SaveWith("MenuExportChart", dir.filePath(QStringLiteral("plain")));
  EXPECT_TRUE(QImage(dir.filePath(QStringLiteral("plain.png"))).size() == size);

  Control<QAction>(form, "CopyChart")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), size);
}

// The file type chosen in the dialog decides the format of a name without a
// suffix and adds its suffix; a suffix typed into the name wins over it.
TEST_F(ExportTest, TheChosenFileTypeDecidesUnlessTheNameHasASuffix) {
  Open(SampleLog());
  struct Case {
    const char* name;
    const char* filter;
    const char* written;
    bool svg;
  };
  const Case cases[] = {
      {"mychart", "SVG Images (*.svg)", "mychart.svg", true},
      {"mychart2", "PNG Images (*.png)", "mychart2.png", false},
      {"typed.png", "SVG Images (*.svg)", "typed.png", false},
      {"typed.SVG", "PNG Images (*.png)", "typed.SVG", true},
      {"notes.v2", "SVG Images (*.svg)", "notes.v2.svg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.NextSaveFilter = QLatin1String(c.filter);
    SaveWith("MenuExportChart", dir.filePath(QLatin1String(c.name)));
    const QByteArray bytes = ReadBytes(dir.filePath(QLatin1String(c.written)));
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes.startsWith("\x89PNG"), !c.svg);
    EXPECT_EQ(bytes.contains("<svg"), c.svg);
  }
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("mychart.png"))));
}

// The texts of the <text> elements of an SVG, each whole.
QStringList SvgTexts(const QByteArray& svg) {
  QStringList texts;
  QXmlStreamReader xml(svg);
  int depth = 0;
  QString current;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("text")) {
      if (depth++ == 0) current.clear();
    } else if (xml.isEndElement() && xml.name() == QLatin1String("text")) {
      if (--depth == 0) texts << current.trimmed();
    } else if (xml.isCharacters() && depth > 0) {
      current += xml.text();
    }
  }
  return texts;
}

// The SVG is the whole chart as the PNG shows it, drawn as vectors: its
// axis titles, tick labels and legend are text.
TEST_F(ExportTest, TheSvgIsTheWholeChartWithItsTextsAsText) {
  Open(SampleLog());
  Control<QRadioButton>(form, "Option1(25)")->click();
  Settle();
  const QString png = dir.filePath(QStringLiteral("whole.png"));
  const QString svg = dir.filePath(QStringLiteral("whole.svg"));
  SaveWith("SaveChartPng", png);
  SaveWith("SaveChartSvg", svg);
  QImage pngImage(png);
  ASSERT_FALSE(pngImage.isNull());
  pngImage = pngImage.convertToFormat(QImage::Format_RGB32);
  QImage drawn(pngImage.size(), QImage::Format_RGB32);
  drawn.fill(Qt::white);
  {
    QPainter painter(&drawn);
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    renderer.render(&painter);
  }
  // The same chart: what differs is the edges of glyphs and lines.
  const QRect all(QPoint(0, 0), drawn.size());
  EXPECT_LT(DifferingPixels(drawn, pngImage, all), all.width() * all.height() / 50);
  // Its far corner holds the chart too: the x axis's title and labels.
  const QRect lowerRight(all.center(), all.bottomRight());
  EXPECT_LT(DifferingPixels(drawn, pngImage, lowerRight),
            lowerRight.width() * lowerRight.height() / 50);

  const QStringList texts = SvgTexts(ReadBytes(svg));
  const ChartProbe probe(Chart());
  QStringList expected = probe.FrameAxis()->categoriesLabels();
  expected << probe.FrameAxis()->titleText() << probe.YAxisOf(0)->titleText();
  expected << probe.Legend();
  for (const QString& label : expected) {
    EXPECT_TRUE(texts.contains(label))
        << label.toStdString() << " not among " << texts.join(QStringLiteral(" | ")).toStdString();
  }
  // Some y labels: the axis's ends are round.
  EXPECT_TRUE(texts.contains(QString::number(probe.YAxisOf(0)->max())))
      << texts.join(QStringLiteral(" | ")).toStdString();
}

// A picture holds the data alone: the marker and the read-out stay on
// screen but not in the PNG, the SVG or on the clipboard.
TEST_F(ExportTest, PicturesLeaveTheMarkerAndTheReadOutOut) {
  Open(SampleLog());
  Control<QRadioButton>(form, "Option1(25)")->click();  // in every frame
  Control<QScrollBar>(form, "HScroll1")->setValue(30);
  Settle();
  const ChartProbe probe(Chart());
  QTest::mouseMove(Chart()->viewport(), probe.PixelAtX(31));
  ASSERT_FALSE(probe.Readout().isEmpty());
  ASSERT_GE(probe.MarkerX(), 0);
  auto markerRed = [](const QImage& image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (qRed(p) > 150 && qRed(p) - qGreen(p) > 60 && qRed(p) - qBlue(p) > 60) ++red;
      }
    }
    return red;
  };
  ASSERT_GT(markerRed(Chart()->grab().toImage()), 20);
  const QString png = dir.filePath(QStringLiteral("marked.png"));
  SaveWith("SaveChartPng", png);
  EXPECT_EQ(markerRed(QImage(png)), 0);
  Control<QAction>(form, "CopyChart")->trigger();
  EXPECT_EQ(markerRed(QGuiApplication::clipboard()->image()), 0);
  const QString svg = dir.filePath(QStringLiteral("marked.svg"));
  SaveWith("SaveChartSvg", svg);
  QImage drawn(Chart()->size(), QImage::Format_RGB32);
  drawn.fill(Qt::white);
  QPainter painter(&drawn);
  QSvgRenderer(svg).render(&painter);
  painter.end();
  EXPECT_EQ(markerRed(drawn), 0);
  // On screen both are back.
  EXPECT_GE(probe.MarkerX(), 0);
  EXPECT_FALSE(probe.Readout().isEmpty());
}

// The chart's menu: a save entry per picture format, copying, the shown
// channels as CSV, then the entries that change the view (the View menu's own),
// then the frames in view as CSV.
TEST_F(ExportTest, TheChartMenuOffersEverySaveThenTheView) {
  QStringList entries;
  for (QAction* a : Control<QMenu>(form, "ChartMenu")->actions()) {
    entries << (a->isSeparator() ? QStringLiteral("-")
                                 : a->objectName() + QLatin1Char(' ') + a->text());
  }
  EXPECT_EQ(entries, (QStringList{"SaveChartPng Save Chart as PNG...",
                                  "SaveChartSvg Save Chart as SVG...", "CopyChart Copy Chart",
                                  "ExportShownChannels Export Shown Channels as CSV...", "-",
                                  "MenuTimeToScale Time to Scale", "ResetZoom Show Whole Log", "-",
                                  "ExportFramesInView Export Frames in View as CSV..."}));
  EXPECT_TRUE(
      Control<QMenu>(form, "MnuView")->actions().contains(Control<QAction>(form, "ResetZoom")));
}

// The chart zoomed to a stretch of the sample log: exactly the batch
// decoder's rows of the frames in view, in order, under its header.
TEST_F(ExportTest, FramesInViewAreTheBatchDecodersRowsOfTheZoomedRange) {
  const QString sample = SampleLog();
  Open(sample);
  const QList<QByteArray> batch = BatchCsv(sample).split('\n');
  const int frames = static_cast<int>(batch.size()) - 2;  // the header; "" after the last line
  ASSERT_GT(frames, 20);
  struct Case {
    int first;
    int last;
  };
  const QString out = dir.filePath(QStringLiteral("in-view.csv"));
  for (const Case& c : {Case{5, 12}, Case{1, 4}, Case{frames - 3, frames}, Case{1, frames}}) {
    SCOPED_TRACE(QStringLiteral("frames %1..%2").arg(c.first).arg(c.last).toStdString());
    Chart()->ShowFrames(c.first, c.last);
    SaveWith("ExportFramesInView", out);
    QByteArray expected = batch[0] + '\n';
    for (int n = c.first; n <= c.last; ++n) expected += batch[n] + '\n';
    EXPECT_EQ(ReadBytes(out), expected);
  }
  EXPECT_EQ(platform.SaveTitles.back(), QStringLiteral("Export Frames in View as CSV"));
  EXPECT_EQ(platform.SaveSuggestions.back(), dir.filePath(QFileInfo(sample).completeBaseName() +
                                                          QStringLiteral("-frames-in-view.csv")));
}

TEST_F(ExportTest, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  Open(Copy("ui-three-frames.txt"));
  const QString path = dir.filePath(QStringLiteral("no-such-folder/out.csv"));
  struct Case {
    const char* action;
    QString path;
  };
  for (const Case& c :
       {Case{"MenuExportFrames", path}, Case{"ExportShownChannels", path},
        Case{"ExportFramesInView", path},
        Case{"SaveChartPng", dir.filePath(QStringLiteral("no-such-folder/c.png"))},
        Case{"SaveChartSvg", dir.filePath(QStringLiteral("no-such-folder/c.svg"))}}) {
    SCOPED_TRACE(c.action);
    platform.Warnings.clear();
    SaveWith(c.action, c.path);
    ASSERT_EQ(platform.Warnings.size(), 1u);
    EXPECT_TRUE(platform.Warnings[0].contains(c.path));
    EXPECT_TRUE(platform.Warnings[0].contains(QStringLiteral("No such file or directory")));
  }
  // A cancelled dialog writes nothing and says nothing.
  platform.Warnings.clear();
  const QStringList before = QDir(dir.path()).entryList(QDir::Files);
  SaveWith("MenuExportFrames", QString());
  SaveWith("MenuExportChart", QString());
  EXPECT_TRUE(platform.Warnings.empty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
}

}  // namespace
}  // namespace kestrovan::ui::testing
