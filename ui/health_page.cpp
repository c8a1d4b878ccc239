// SPDX-License-Identifier: GPL-3.0-or-later
#include "health_page.h"

#include "chart_file.h"
#include "health_models.h"
#include "qt_text.h"
#include "query/calendar.h"
#include "query/health_figures.h"
#include "ui_health_page.h"
#include "window_seams.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>

#ifdef VOK_HAVE_CHARTS
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>
#endif

#include <algorithm>

namespace vok {

namespace {

// Presents one health analysis as three tables and a Pareto chart, and turns double-clicks on
// floods and chattering codes into requests for their records. ShowHealth keeps the analysis in
// Health_, and the tables, the chart, the row lookups and the saved picture are drawn from that
// copy; Clear resets the same state. An event filter refits the splitter and the code labels as
// their widgets change size. Builds without Qt Charts put a label in the chart's place, so layout
// code can treat chvPareto as a plain widget.
constexpr int MinChartHeight = 180;
constexpr int MinChartWidth = 320; // the figures' table gives way below it
// Room a code's text needs under its bar, lying; the axes and their titles take the rest.
constexpr int CodeLabelWidth = 44;
// Taken off the chart's width before the code labels are measured against what remains.
constexpr int ChartAxesWidth = 170;

QString RulesText(const THealthOptions& Options) {
    return QStringLiteral("Flood: %1. Chattering: %2.")
        .arg(ToQString(FloodRuleText(Options)), ToQString(ChatterRuleText(Options)));
}

} // namespace

THealthPage::THealthPage(QWidget* Parent)
    : QWidget(Parent), Ui_(std::make_unique<Ui::THealthPage>()) {
    // Creates the grids, panels and labels that the rest of the constructor uses, so it has to run
    // first.
    Ui_->setupUi(this);
    FigureModel_ = new THealthTableModel(THealthTableModel::FigureColumns, this);
    FloodModel_ = new THealthTableModel(THealthTableModel::FloodColumns, this);
    ChatterModel_ = new THealthTableModel(THealthTableModel::ChatterColumns, this);
    Ui_->grdFigures->UseModel(FigureModel_, THealthTableModel::FigureColumns);
    Ui_->grdFloods->UseModel(FloodModel_, THealthTableModel::FloodColumns);
    Ui_->grdChatter->UseModel(ChatterModel_, THealthTableModel::ChatterColumns);

#ifdef VOK_HAVE_CHARTS
    auto* Chart = new QChart;
    Chart->setMargins(QMargins(4, 4, 4, 4));
    Chart->legend()->setAlignment(Qt::AlignBottom);
    auto* View = new QChartView(Chart, Ui_->pnlPareto); // the view owns the chart
    View->setRenderHint(QPainter::Antialiasing);
    chvPareto = View;
#else
    auto* Missing = new QLabel(QStringLiteral("This build has no chart (it needs Qt Charts): the "
                                              "figures give the bad actors' shares."),
                               Ui_->pnlPareto);
    Missing->setAlignment(Qt::AlignCenter);
    Missing->setWordWrap(true);
    chvPareto = Missing;
    Ui_->btnSaveHealthChart->hide();
#endif
    chvPareto->setObjectName(QStringLiteral("chvPareto"));
    chvPareto->setMinimumHeight(MinChartHeight);
    chvPareto->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Ui_->layPareto->addWidget(chvPareto);
    // A wider window widens the chart; the figures keep the width their columns need.
    Ui_->splHealthTop->setStretchFactor(0, 0);
    Ui_->splHealthTop->setStretchFactor(1, 1);
    // Dragging the handle emits this signal, while setSizes does not, so FitFigures cannot switch
    // itself off. Clear leaves the flag alone: a width chosen by hand outlasts a new load.
    connect(Ui_->splHealthTop, &QSplitter::splitterMoved, this,
            [this] { FiguresSplitMoved_ = true; });
    Ui_->splHealthTop->installEventFilter(this);
    chvPareto->installEventFilter(this);

    connect(
        Ui_->grdFloods, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& Index) {
            // The row number itself is sent as the flood's index, so FloodRows has to keep one row
            // per flood in the order of Health_.Floods.
            if (Index.isValid() && static_cast<std::size_t>(Index.row()) < Health_.Floods.size())
                emit floodRequested(Index.row());
        });
    connect(Ui_->grdChatter, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& Index) {
                // The table lists a subset of Health_.Codes, so a row is translated before it is
                // sent: with ChatterCodes_ holding 2 and 5, row 1 requests code 5.
                if (Index.isValid() && static_cast<std::size_t>(Index.row()) < ChatterCodes_.size())
                    emit burstsRequested(
                        static_cast<int>(ChatterCodes_[static_cast<std::size_t>(Index.row())]));
            });
    connect(Ui_->btnSaveHealthChart, &QPushButton::clicked, this,
            &THealthPage::btnSaveHealthChartClick);
    // Comes last because it uses the models, the labels and, through BuildChart, the chart view
    // made above.
    Clear();
}

// Defined here, where Ui::THealthPage is a complete type, as the unique_ptr needs in order to
// delete it.
THealthPage::~THealthPage() = default;

bool THealthPage::eventFilter(QObject* Watched, QEvent* Event) {
    // Once the splitter has shared out its new size.
    if (Watched == Ui_->splHealthTop && Event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &THealthPage::FitFigures, Qt::QueuedConnection);
    // This one needs no queueing: it reads only the chart view's width, which is already the new
    // one when the event arrives.
    if (Watched == chvPareto && Event->type() == QEvent::Resize)
        FitCodeLabels();
    return QWidget::eventFilter(Watched, Event);
}

void THealthPage::FitCodeLabels() {
#ifdef VOK_HAVE_CHARTS
    const QList<QAbstractAxis*> Axes = Chart()->axes(Qt::Horizontal);
    // There are no axes while no codes are charted.
    if (Axes.isEmpty())
        return;
    // The cast holds because BuildChart adds just one horizontal axis, the category axis at the
    // bottom. Another horizontal axis placed before it would break this.
    const auto* Codes = static_cast<QBarCategoryAxis*>(Axes.front());
    const int Room = chvPareto->width() - ChartAxesWidth;
    // Twenty codes need 880. A view 1000 wide leaves 830, so the labels turn upright; at 1050
    // exactly 880 is left and they stay lying.
    const bool Crowded = Codes->count() * CodeLabelWidth > Room;
    Axes.front()->setLabelsAngle(Crowded ? -90 : 0);
#endif
}

void THealthPage::FitFigures() {
    QSplitter& Split = *Ui_->splHealthTop;
    const QList<int> Sizes = Split.sizes();
    if (FiguresSplitMoved_ || Sizes.size() != 2)
        return;
    const QTableView& Grid = *Ui_->grdFigures;
    // The width at which the columns fit without sideways scrolling, with room for a vertical
    // scroll bar whether or not it is shown.
    int Wanted = Grid.horizontalHeader()->length() + 2 * Grid.frameWidth() +
                 Grid.verticalScrollBar()->sizeHint().width();
    if (Grid.verticalHeader()->isVisible())
        Wanted += Grid.verticalHeader()->width();
    const int Total = Sizes[0] + Sizes[1];
    // Only widens the table. With a total of 1000, 700 wanted and 300 held, it gets 680 and the
    // chart 320. With a total of 500 and 250 held, the chart's minimum would leave 180, so the
    // table stays at 250.
    const int Figures = std::max(std::min(Wanted, Total - MinChartWidth), Sizes[0]);
    if (Figures != Sizes[0] && Total > 0)
        Split.setSizes({Figures, Total - Figures});
}

bool THealthPage::HasChart() {
#ifdef VOK_HAVE_CHARTS
    return true;
#else
    return false;
#endif
}

QChart* THealthPage::Chart() const {
#ifdef VOK_HAVE_CHARTS
    // Relies on the constructor having stored a QChartView in chvPareto, which it does in builds
    // with charts.
    return static_cast<QChartView*>(chvPareto)->chart();
#else
    return nullptr;
#endif
}

void THealthPage::Clear() {
    Health_ = THealth{};
    // Tells "no analysis yet" from an analysis that found no codes; the save button words the two
    // differently.
    Analysed_ = false;
    ChatterCodes_.clear();
    LoadedFile_.clear();
    Title_.clear();
    FigureModel_->Clear();
    FloodModel_->Clear();
    ChatterModel_->Clear();
    // The rules hold before any analysis too: they are what the figures will be measured by.
    Ui_->lblHealthRules->setText(RulesText(THealthOptions{}));
    Ui_->lblFloods->setText(QStringLiteral("Floods"));
    Ui_->lblChatter->setText(QStringLiteral("Chattering codes"));
    BuildChart();
}

void THealthPage::ShowHealth(THealth Health, const std::string& LoadedFile) {
    // The parameter is moved from here, so everything below reads Health_.
    Health_ = std::move(Health);
    Analysed_ = true;
    LoadedFile_ = LoadedFile;
    const std::vector<THealthFigure> Figures = HealthFigures(Health_);
    FigureModel_->SetRows(FigureRows(Figures), FigureColors(Figures));
    FloodModel_->SetRows(FloodRows(Health_));
    // Fills the rows and ChatterCodes_ in one call, which keeps each row in step with the code it
    // stands for.
    ChatterModel_->SetRows(ChatterRows(Health_, ChatterCodes_));
    Ui_->lblHealthRules->setText(RulesText(Health_.Options));
    Ui_->lblFloods->setText(
        QStringLiteral("Floods: %1 (double-click lists its records)").arg(Health_.Floods.size()));
    Ui_->lblChatter->setText(
        QStringLiteral("Chattering codes: %1 (double-click lists the records of its bursts)")
            .arg(Health_.ChatteringCodes));
    // Parts joined by " - ": a log at logs/plant.log gives "plant.log", then the period, then "bad
    // actors".
    QStringList Title{LoadedFile.empty() ? QStringLiteral("VOK health")
                                         : FileNameToQString(LoadedFile).section(u'/', -1)};
    // A first day after the last means there is no period to name, and the title goes without one.
    if (Health_.FirstDay <= Health_.LastDay)
        Title << QStringLiteral("%1 to %2")
                     .arg(ToQString(DayText(Health_.FirstDay)),
                          ToQString(DayText(Health_.LastDay)));
    Title << QStringLiteral("bad actors");
    Title_ = Title.join(QStringLiteral(" - "));
    BuildChart();
}

// Rebuilds the chart from Health_ and Title_ rather than updating it, so nothing of an earlier
// analysis stays behind. Series and axes each have to be added to the chart before they are
// attached to one another.
void THealthPage::BuildChart() {
#ifdef VOK_HAVE_CHARTS
    QChart* Chart = this->Chart();
    // Also deletes the series, unlike removeAxis below, which leaves the deleting to the caller.
    Chart->removeAllSeries();
    for (QAbstractAxis* Axis : Chart->axes()) {
        Chart->removeAxis(Axis); // which hands the axis back to us
        delete Axis;
    }
    Chart->setTitle(Title_);
    const std::size_t Shown = std::min(Health_.Codes.size(), ParetoCodes);
    // An empty analysis leaves a chart with a title but no series or axes.
    if (Shown == 0)
        return;
    auto* Counts = new QBarSet(QStringLiteral("Records"));
    auto* Cumulative = new QLineSeries;
    Cumulative->setName(QStringLiteral("Cumulative %"));
    QStringList Codes;
    std::int64_t Highest = 0;
    for (std::size_t K = 0; K < Shown; ++K) {
        const THealthCode& Code = Health_.Codes[K];
        Codes << ToQString(Code.CodeText);
        Counts->append(static_cast<qreal>(Code.Count));
        // A category axis centres its bar number K at x = K, so each point of the line stands over
        // the middle of its bar.
        Cumulative->append(static_cast<qreal>(K), Code.CumulativePercent);
        Highest = std::max(Highest, Code.Count);
    }
    auto* Bars = new QBarSeries;
    Bars->append(Counts);
    Chart->addSeries(Bars);
    Chart->addSeries(Cumulative);

    auto* CodeAxis = new QBarCategoryAxis;
    CodeAxis->append(Codes);
    CodeAxis->setTitleText(QStringLiteral("Err#"));
    Chart->addAxis(CodeAxis, Qt::AlignBottom);
    Bars->attachAxis(CodeAxis);
    Cumulative->attachAxis(CodeAxis);

    auto* CountAxis = new QValueAxis;
    CountAxis->setLabelFormat(QStringLiteral("%d"));
    // The floor of 1 keeps the range from collapsing to nothing if the counts are zero.
    CountAxis->setRange(0, static_cast<qreal>(std::max<std::int64_t>(Highest, 1)));
    CountAxis->applyNiceNumbers();
    CountAxis->setTitleText(QStringLiteral("Records"));
    Chart->addAxis(CountAxis, Qt::AlignLeft);
    Bars->attachAxis(CountAxis);

    // The line has its own scale from 0 to 100, since percentages drawn against the record counts
    // could not be read.
    auto* ShareAxis = new QValueAxis;
    ShareAxis->setRange(0, 100);
    ShareAxis->setLabelFormat(QStringLiteral("%d%%"));
    ShareAxis->setTitleText(QStringLiteral("Cumulative share"));
    Chart->addAxis(ShareAxis, Qt::AlignRight);
    Cumulative->attachAxis(ShareAxis);
    // The category axis is new and its labels lie flat, and no resize need follow to set their
    // angle.
    FitCodeLabels();
#endif
}

void THealthPage::btnSaveHealthChartClick() {
    // Until SetSeams has supplied the window's dialogs there is no way to ask for a name or show a
    // message.
    if (!Seams_)
        return;
    if (!Analysed_ || Health_.Codes.empty()) {
        Seams_->ShowMessage(this, TMessageKind::Information,
                            Analysed_ ? QStringLiteral("Nothing to save - the period has no "
                                                       "records to chart.")
                                      : QStringLiteral("Nothing to save - load a file and run "
                                                       "Analyze first."));
        return;
    }
    SaveChartPicture(
        this, *Seams_, QStringLiteral("VOK_Health.png"), [this] { return ChartPicture(); },
        LoadedFile_);
}

TChartPicture THealthPage::ChartPicture() const {
    // The chart carries its title and the rules: a saved picture is seen far from the window.
    const QFont RulesFont = font();
    // Two text lines' height, kept free under the chart for the rules.
    const int Band = QFontMetrics(RulesFont).height() * 2;
    TChartPicture Picture;
    // Small views are raised to a minimum: a view of 500 by 300 with a band of 30 gives a picture
    // of 640 by 430, of which the chart takes 640 by 400.
    Picture.Size =
        QSize(std::max(chvPareto->width(), 640), std::max(chvPareto->height(), 400) + Band);
    Picture.Title = Title_;
    // The size, font and rules are copied now, but the chart is read through the page when the
    // function runs, so the page has to outlive the picture.
    Picture.Paint = [this, RulesFont, Band, Size = Picture.Size,
                     Rules = RulesText(Health_.Options)](QPainter& Painter) {
        Painter.fillRect(QRect(QPoint(0, 0), Size), Qt::white);
#ifdef VOK_HAVE_CHARTS
        // The scene is scaled to fit with its proportions kept, so a strip beside it may stay the
        // white painted first.
        Chart()->scene()->render(&Painter, QRectF(0, 0, Size.width(), Size.height() - Band),
                                 Chart()->scene()->sceneRect());
#endif
        Painter.setFont(RulesFont);
        Painter.setPen(Qt::black);
        Painter.drawText(QRect(0, Size.height() - Band, Size.width(), Band), Qt::AlignCenter,
                         Rules);
    };
    return Picture;
}

} // namespace vok
