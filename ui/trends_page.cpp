// SPDX-License-Identifier: GPL-3.0-or-later
#include "trends_page.h"

#include "chart_file.h"
#include "grid_view.h"
#include "qt_text.h"
#include "query/calendar.h"
#include "query/summary_rows.h"
#include "trend_context_model.h"
#include "window_seams.h"
#include "wrap_layout.h"

#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#ifdef VOK_HAVE_CHARTS
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QStackedBarSeries>
#include <QValueAxis>
#endif

#include <algorithm>
#include <iterator>

namespace vok {

namespace {

constexpr const char* OtherTitle = "Other";
constexpr int MaxDateLabels = 12;
constexpr int MinChartHeight = 150;
// The context table takes the height of its rows, but never more than this share of the page:
// the chart is what the page is for.
constexpr int ContextTableShareOfPage = 4; // a quarter
constexpr int ContextTableMinRows = 3;
const QColor OtherColor(0xA0, 0xA0, 0xA0);
// Ten colours told apart at a glance, also side by side in a stack; the chart theme's own run
// pale after the fifth.
constexpr QRgb SeriesColors[] = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd,
                                 0x8c564b, 0xe377c2, 0x17becf, 0xbcbd22, 0x393b79};
// BuildChart picks a colour by series number without a bounds check, so this is what keeps that
// index inside the array if MaxOwnSeries is ever raised.
static_assert(std::size(SeriesColors) >= TTrendsPage::MaxOwnSeries);

// One choice of the bucket box: the text it shows and the size it asks for.
struct TSizeChoice {
    const char* Title;
    TBucketSize Size;
};
// The order here is the order of the items in the box: ChosenSize uses the item's index to look up
// this array, and ShowPrepared rewrites the text of item 0, so Auto has to stay first.
constexpr TSizeChoice SizeChoices[] = {{"Auto", TBucketSize::Auto},
                                       {"Day", TBucketSize::Day},
                                       {"Week", TBucketSize::Week},
                                       {"Month", TBucketSize::Month}};

// Looks the size up in SizeChoices, so that "Auto (Week)" uses the same word as the item for
// weeks. A size without an entry there reads as "Day".
const char* SizeTitle(TBucketSize Size) {
    for (const TSizeChoice& Choice : SizeChoices)
        if (Choice.Size == Size)
            return Choice.Title;
    return "Day";
}

} // namespace

// Builds the page from top to bottom: the bar with the bucket box, header and save button, then
// the chart panel, then the context table. Children belong to their Qt parents, so the raw
// pointers kept in the fields need no deleting.
TTrendsPage::TTrendsPage(QWidget* Parent) : QWidget(Parent) {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    auto* Top = new QHBoxLayout;
    auto* lblBucket = new QLabel(QStringLiteral("Buckets:"), this);
    cbBucket = new QComboBox(this);
    cbBucket->setObjectName(QStringLiteral("cbBucket"));
    // "Auto" names the size it stands for once a period is drawn: the box grows with its text.
    cbBucket->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const TSizeChoice& Choice : SizeChoices)
        cbBucket->addItem(QString::fromLatin1(Choice.Title));
    lblBucket->setBuddy(cbBucket);
    lblTrend = new QLabel(this);
    lblTrend->setObjectName(QStringLiteral("lblTrend"));
    // The header wraps rather than be cut in a narrow window: it carries the previous period.
    lblTrend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblTrend->setWordWrap(true);
    btnSaveChart = new QPushButton(QStringLiteral("Save Chart..."), this);
    btnSaveChart->setObjectName(QStringLiteral("btnSaveChart"));
    Top->addWidget(lblBucket);
    Top->addWidget(cbBucket);
    Top->addSpacing(12);
    Top->addWidget(lblTrend, 1);
    Top->addWidget(btnSaveChart);
    Layout->addLayout(Top);

    // ChartPicture renders this panel and nothing else of the page, so whatever is put inside it
    // appears in a saved picture, and the bucket box and the table stay out of it.
    pnlChart = new QWidget(this);
    pnlChart->setObjectName(QStringLiteral("pnlChart"));
    auto* ChartLayout = new QVBoxLayout(pnlChart);
    ChartLayout->setContentsMargins(0, 0, 0, 0);
    ChartLayout->setSpacing(2);
#ifdef VOK_HAVE_CHARTS
    auto* Chart = new QChart;
    Chart->legend()->hide();
    Chart->setMargins(QMargins(4, 4, 4, 4));
    auto* View = new QChartView(Chart, pnlChart); // the view owns the chart
    View->setRenderHint(QPainter::Antialiasing);
    // A scroll area's tooltip events arrive at its viewport, not at the view itself, so
    // eventFilter has to be installed there to see them.
    View->viewport()->installEventFilter(this);
    // The field is a plain QWidget, as the other build puts a label here; ChartOf casts it back
    // under the same build switch.
    chvTrend = View;
#else
    auto* Missing = new QLabel(QStringLiteral("This build has no chart (it needs Qt Charts): the "
                                              "table below gives each code's figures."),
                               pnlChart);
    Missing->setAlignment(Qt::AlignCenter);
    Missing->setWordWrap(true);
    chvTrend = Missing;
    btnSaveChart->hide();
#endif
    chvTrend->setObjectName(QStringLiteral("chvTrend"));
    chvTrend->setMinimumHeight(MinChartHeight);
    chvTrend->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lgdTrend = new QWidget(pnlChart);
    lgdTrend->setObjectName(QStringLiteral("lgdTrend"));
    // The layout installs itself on the widget it is given, and FillLegend finds it again through
    // lgdTrend->layout().
    new TWrapLayout(lgdTrend, 12);
    lgdTrend->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    lblChartNote = new QLabel(pnlChart);
    lblChartNote->setObjectName(QStringLiteral("lblChartNote"));
    lblChartNote->setWordWrap(true);
    lblChartNote->hide();
    ChartLayout->addWidget(chvTrend, 1);
    ChartLayout->addWidget(lgdTrend);
    ChartLayout->addWidget(lblChartNote);
    Layout->addWidget(pnlChart, 1);

    ContextModel_ = new TTrendContextModel(this);
    grdContext = new TGridView(this);
    grdContext->setObjectName(QStringLiteral("grdContext"));
    grdContext->UseModel(ContextModel_, TTrendContextModel::Columns);
    // The height is fixed because FitContextTable sets it by hand; all spare height then goes to
    // the chart panel, which has the stretch.
    grdContext->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Layout->addWidget(grdContext);

    // Connected only after the items were added: the first item added moves the current index from
    // -1 to 0, which would already emit bucketSizeChanged while the page is being built.
    connect(cbBucket, &QComboBox::currentIndexChanged, this, [this] { emit bucketSizeChanged(); });
    connect(btnSaveChart, &QPushButton::clicked, this, &TTrendsPage::btnSaveChartClick);
    // Has to come last, as it touches the model, the legend, the labels and the table's height,
    // which must all exist by then.
    Clear();
}

TTrendsPage::~TTrendsPage() = default;

TBucketSize TTrendsPage::ChosenSize() const {
    // A combo box with nothing chosen gives -1, which counts as the first entry, Auto.
    const int Index = std::max(cbBucket->currentIndex(), 0);
    return SizeChoices[static_cast<std::size_t>(Index)].Size;
}

bool TTrendsPage::HasChart() {
#ifdef VOK_HAVE_CHARTS
    return true;
#else
    return false;
#endif
}

// Gives the chart as it stands, without drawing one that is waiting. Clear and BuildChart use it
// to get at the chart they are about to empty; Chart is the variant that draws first.
QChart* TTrendsPage::ChartOf() const {
#ifdef VOK_HAVE_CHARTS
    return static_cast<QChartView*>(chvTrend)->chart();
#else
    return nullptr;
#endif
}

QChart* TTrendsPage::Chart() {
    BuildPendingChart();
    return ChartOf();
}

// Catches up on the drawing that ShowPrepared put off while the page was hidden, and fits the
// table to the height the page has now.
void TTrendsPage::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    BuildPendingChart();
    FitContextTable();
}

void TTrendsPage::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    FitContextTable();
}

// Sets the table's height from its rows and the page. With a frame of 30, rows of 20 and a page
// 600 high, ten rows want 232 but get 150, a quarter of the page, and the table scrolls; two rows
// are padded to three and get 92. Call it after each change of the model's rows, since it reads
// the row count.
void TTrendsPage::FitContextTable() {
    const int RowHeight = grdContext->verticalHeader()->defaultSectionSize();
    // The horizontal scroll bar is added only while it shows; left out, it would take its height
    // from the rows.
    const int Frame = 2 * grdContext->frameWidth() + grdContext->horizontalHeader()->height() +
                      (grdContext->horizontalScrollBar()->isVisible()
                           ? grdContext->horizontalScrollBar()->height()
                           : 0);
    const int Rows = std::max(ContextModel_->rowCount(), ContextTableMinRows);
    const int Wanted = Frame + Rows * RowHeight + 2;
    // On a low page a quarter may not hold three rows, so the limit never falls below those. With
    // the same frame and rows, a page 200 high gives 90 rather than 50.
    const int Most =
        std::max(height() / ContextTableShareOfPage, Frame + ContextTableMinRows * RowHeight);
    grdContext->setFixedHeight(std::min(Wanted, Most));
}

// Takes over the tooltip event only while BarHovered has a bar on record and BarText has words for
// it; returning true then keeps the event from the view. Everything else takes its normal way.
bool TTrendsPage::eventFilter(QObject* Watched, QEvent* Event) {
    // The view answers a resting mouse with the tooltip of the item under it, and the bars have
    // none: it would hide the bar's text for good, as the bar does not report the mouse again
    // until it leaves.
    if (Event->type() == QEvent::ToolTip && HoveredSeries_ >= 0) {
        const QString Text = BarText(HoveredSeries_, HoveredBucket_);
        if (!Text.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(), Text,
                               static_cast<QWidget*>(Watched));
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// Draws once for each ShowPrepared, whichever comes first of showing the page, Chart or a save.
// Later calls find the flag down and do nothing.
void TTrendsPage::BuildPendingChart() {
    if (ChartPending_) {
        ChartPending_ = false;
        BuildChart();
    }
}

// Brings the page back to its state before any analysis and puts Note in the header. The hovered
// bar is forgotten too, since its indexes belong to the trend being dropped. A waiting drawing is
// cancelled.
void TTrendsPage::Clear(const QString& Note) {
    Trend_ = TTrend{};
    SeriesCodes_.clear();
    HasOther_ = false;
    Drawn_ = false;
    Analysed_ = false;
    ChartPending_ = false;
    HoveredSeries_ = -1;
    HoveredBucket_ = -1;
    Title_.clear();
    LoadedFile_.clear();
    ContextModel_->Clear();
#ifdef VOK_HAVE_CHARTS
    QChart* Chart = ChartOf();
    Chart->removeAllSeries();
    // axes() returns a list of its own, so taking axes off the chart inside the loop does not
    // disturb the iteration.
    for (QAbstractAxis* Axis : Chart->axes()) {
        Chart->removeAxis(Axis); // which hands the axis back to us
        delete Axis;
    }
    Chart->setTitle({});
#endif
    FillLegend({});
    lblChartNote->clear();
    lblChartNote->hide();
    lblTrend->setText(Note);
    FitContextTable();
}

// Replaces the whole legend with the entries given; an empty list also hides the strip, so that it
// takes no room under the chart.
void TTrendsPage::FillLegend(const std::vector<std::pair<QString, QColor>>& Entries) {
    QLayout* Entries_ = lgdTrend->layout();
    // takeAt removes only the layout's item. The label stays a child of lgdTrend and would remain
    // on screen, so it is deleted as well.
    while (QLayoutItem* Item = Entries_->takeAt(0)) {
        delete Item->widget();
        delete Item;
    }
    for (const auto& [Title, Color] : Entries) {
        auto* Entry = new QLabel(lgdTrend);
        Entry->setObjectName(QStringLiteral("lgdEntry"));
        Entry->setTextFormat(Qt::RichText);
        // The label is rich text, so the title is escaped, or a "<" in it would be read as markup.
        // Both values go into one arg call, which keeps a "%1" inside the title from being taken
        // for a placeholder.
        Entry->setText(
            QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> %2")
                .arg(Color.name(), Title.toHtmlEscaped()));
        Entries_->addWidget(Entry);
    }
    lgdTrend->setVisible(!Entries.empty());
}

namespace {

// Puts the options into words for the chart's title, such as "top 10, non-recoverable only,
// selected 600, 3113". Selected is empty when the chart does not follow a selection, and that part
// is then left out.
QString OptionsText(const TSummaryOptions& Options, const std::vector<std::string>& Selected) {
    QStringList Parts;
    Parts << (Options.ShowAll ? QStringLiteral("all codes")
                              : QStringLiteral("top %1").arg(Options.Top));
    if (Options.NonRecoverableOnly)
        Parts << QStringLiteral("non-recoverable only");
    if (!Selected.empty()) {
        QStringList Codes;
        for (const std::string& Code : Selected)
            Codes << ToQString(Code);
        Parts << QStringLiteral("selected %1").arg(Codes.join(QStringLiteral(", ")));
    }
    return Parts.join(QStringLiteral(", "));
}

} // namespace

// Does both halves at once on the caller's thread. The bucket size is read from the box here
// because Prepare is static and cannot see the page.
void TTrendsPage::ShowAnalysis(const TErrorList& Errors, const TTrendPeriod& Period,
                               const TSummaryList& Summary, const std::vector<std::size_t>& Shown,
                               const std::vector<std::size_t>& Selected,
                               const TSummaryOptions& Options, const std::string& LoadedFile) {
    ShowPrepared(
        Prepare(Errors, Period, Summary, Shown, Selected, Options, ChosenSize(), LoadedFile));
}

// Works in three steps: it settles which rows are drawn, splits them into own series and "Other",
// then has BuildTrend count them and builds the table's rows from the result. It touches no
// widget, so it may run off the window's thread as long as the lists passed by reference stay
// alive and unchanged. Stop is handed on to BuildTrend.
TTrendsPage::TPrepared TTrendsPage::Prepare(const TErrorList& Errors, const TTrendPeriod& Period,
                                            const TSummaryList& Summary,
                                            const std::vector<std::size_t>& Shown,
                                            const std::vector<std::size_t>& Selected,
                                            const TSummaryOptions& Options, TBucketSize Wanted,
                                            const std::string& LoadedFile,
                                            const std::atomic<bool>* Stop) {
    TPrepared Prepared;
    Prepared.Period = Period;
    Prepared.Options = Options;
    Prepared.Wanted = Wanted;
    Prepared.LoadedFile = LoadedFile;
    if (Summary.empty() || Shown.empty()) {
        Prepared.Nothing = true;
        // Tells the two empty cases apart: with no summary at all the header says that the range
        // has no errors, while a summary with no row shown leaves the header blank.
        Prepared.NothingInPeriod = Summary.empty();
        return Prepared;
    }
    // The groups of every row shown, for the table; the series come from them.
    const std::vector<std::uint32_t> Groups = GroupsOfRows(Errors, Summary, Shown);
    std::vector<std::size_t> Chosen;
    for (const std::size_t Position : Selected)
        if (Position < Shown.size())
            Chosen.push_back(Position);
    // Sorting brings the selection into the grid's order, and dropping repeats keeps a code from
    // being drawn twice. With five rows shown, a selection of 4, 1, 4, 9 becomes 1, 4.
    std::sort(Chosen.begin(), Chosen.end());
    Chosen.erase(std::unique(Chosen.begin(), Chosen.end()), Chosen.end());
    // Tested after the filter, so a selection whose positions all lie beyond the rows shown counts
    // as no selection, and every row shown is drawn.
    const bool BySelection = !Chosen.empty();
    if (!BySelection) {
        Chosen.resize(Shown.size());
        for (std::size_t K = 0; K < Shown.size(); ++K)
            Chosen[K] = K;
    }

    TTrendColumns Columns;
    std::vector<std::uint32_t> Rest;
    for (const std::size_t Position : Chosen) {
        // Own and SeriesCodes grow together, so one index names the same code in both. Of 13
        // chosen rows the first ten get series and the last three go to Rest, which is used only
        // when there is a selection.
        if (Columns.Own.size() < MaxOwnSeries) {
            Columns.Own.push_back(Groups[Position]);
            Prepared.SeriesCodes.emplace_back(Summary[Shown[Position]].CodeText);
        } else {
            Rest.push_back(Groups[Position]);
        }
    }
    // Without a selection "Other" is every code of the period not drawn on its own (those the
    // grid leaves out too, beyond its top rows), but only of the codes the options let in; with
    // one, only the selected codes beyond the first ten.
    if (BySelection) {
        Columns.OtherGroups = Rest;
        Prepared.HasOther = !Rest.empty();
    } else if (Options.NonRecoverableOnly) {
        // ShowAll lifts the limit on the number of rows but leaves the non-recoverable filter in
        // force, so codes that fail the filter do not get into "Other".
        TSummaryOptions Every = Options;
        Every.ShowAll = true;
        const std::vector<std::size_t> Admitted = ShownSummaryRows(Summary, Every);
        Columns.OtherGroups = GroupsOfRows(Errors, Summary, Admitted);
        // The admitted codes include those with their own series, so "Other" exists only when they
        // outnumber these: 14 admitted against 10 own gives one, 10 against 10 gives none.
        Prepared.HasOther = Admitted.size() > Columns.Own.size();
    } else {
        Prepared.HasOther = Summary.size() > Columns.Own.size();
    }

    // The change is made on a copy: Prepared.Period keeps the period as it was asked for, whose
    // first day ShowPrepared needs for the note under the chart.
    TTrendPeriod Drawn = Period;
    Drawn.FromLogStart = true;
    Prepared.Trend = BuildTrend(Errors, Drawn, Wanted, Columns, Stop);
    // Counts a second time by month when the size wanted gives too many buckets. Wanted itself is
    // left alone, so ShowPrepared can name the size that was given up.
    if (Prepared.Trend.TooManyBuckets) {
        Prepared.ByMonthInstead = true;
        Prepared.Trend = BuildTrend(Errors, Drawn, TBucketSize::Month, Columns, Stop);
    }

    // The table lists what the chart draws: the selected codes, or every code shown.
    Prepared.Rows.reserve(Chosen.size());
    // Codes folded into "Other" get their rows too: 13 selected codes give 13 rows, though only
    // ten have bars of their own.
    for (const std::size_t K : Chosen) {
        const TSummaryRec& Row = Summary[Shown[K]];
        Prepared.Rows.push_back(
            {std::string(Row.CodeText), Row.Count, CodeContextOf(Prepared.Trend, Groups[K])});
    }
    if (BySelection)
        for (const std::size_t K : Chosen)
            Prepared.SelectedCodes.emplace_back(Summary[Shown[K]].CodeText);
    return Prepared;
}

// Puts a prepared drawing on the page, so it belongs on the window's thread. It takes the result
// by value in order to move the large parts out of it. The table, header and title are filled at
// once; the bars wait until the page is visible.
void TTrendsPage::ShowPrepared(TPrepared Prepared) {
    if (Prepared.Nothing) {
        Clear(QString::fromLatin1(Prepared.NothingInPeriod ? NoErrorsInRangeText : ""));
        // Has to follow Clear, which resets the flag. It lets btnSaveChartClick say that the
        // period has no records instead of asking for an analysis.
        Analysed_ = true;
        return;
    }
    LoadedFile_ = std::move(Prepared.LoadedFile);
    const TTrendPeriod& Period = Prepared.Period;
    const TBucketSize Wanted = Prepared.Wanted;
    SeriesCodes_ = std::move(Prepared.SeriesCodes);
    HasOther_ = Prepared.HasOther;
    Trend_ = std::move(Prepared.Trend);
    QString Note;
    if (Prepared.ByMonthInstead)
        Note = QStringLiteral("Too many %1s for this period: by month. ")
                   .arg(QString::fromLatin1(BucketSizeName(Wanted)));
    Analysed_ = true;

    ContextModel_->SetRows(std::move(Prepared.Rows));
    FitContextTable();

    const QString Days = Trend_.BucketCount() > 0 ? QStringLiteral("%1 to %2")
                                                        .arg(ToQString(DayText(Trend_.FirstDay)),
                                                             ToQString(DayText(Trend_.LastDay)))
                                                  : QString();
    if (Trend_.BucketCount() > 0) {
        Note += QStringLiteral("%1 records by %2 from %3")
                    .arg(QString::number(Trend_.ColumnTotal),
                         QString::fromLatin1(BucketSizeName(Trend_.Size)), Days);
        if (Trend_.Previous)
            Note += QStringLiteral("   ") + ToQString(PreviousPeriodText(Trend_));
    }
    if (Trend_.StartsAtLogStart && Period.FirstDay)
        lblChartNote->setText(
            QStringLiteral("The period starts on %1, before the log: the chart starts at the "
                           "log's first record, on %2.")
                .arg(ToQString(DayText(*Period.FirstDay)), ToQString(DayText(Trend_.FirstDay))));
    // Set on every drawing, so a text left from an earlier period is hidden again. A period
    // without a first day has no start to explain.
    lblChartNote->setVisible(Trend_.StartsAtLogStart && Period.FirstDay);

    const QString FileName = QFileInfo(FileNameToQString(LoadedFile_)).fileName();
    // The filter keeps only parts with at least one character, so a period without buckets, whose
    // Days is empty, leaves no stray " - " in the title.
    Title_ = QStringList{FileName.isEmpty() ? QStringLiteral("VOK trends") : FileName, Days,
                         OptionsText(Prepared.Options, Prepared.SelectedCodes)}
                 .filter(QRegularExpression(QStringLiteral(".")))
                 .join(QStringLiteral(" - "));

    // "Auto" says what it stands for this time.
    cbBucket->setItemText(0, Wanted == TBucketSize::Auto
                                 ? QStringLiteral("Auto (%1)").arg(SizeTitle(Trend_.Size))
                                 : QString::fromLatin1(SizeChoices[0].Title));
    // Raised only after the trend, the codes and HasOther_ have been replaced, since BuildChart
    // reads all three.
    ChartPending_ = true;
    if (isVisible())
        BuildPendingChart();
    if (Trend_.BucketCount() > MaxChartBuckets)
        Note += QStringLiteral("   %1 buckets: too many to draw, choose larger buckets")
                    .arg(Trend_.BucketCount());
    lblTrend->setText(Note);
}

// For months the last three characters are cut, so that "2024-05-01" becomes "2024-05". This
// relies on DayText ending in a separator and a two-digit day.
QString TTrendsPage::BucketLabel(std::size_t Bucket) const {
    const std::string Start = DayText(Trend_.Starts[Bucket]);
    if (Trend_.Size == TBucketSize::Month)
        return ToQString(std::string_view(Start).substr(0, Start.size() - 3));
    return ToQString(Start);
}

// Rebuilds the chart from nothing out of Trend_, SeriesCodes_ and HasOther_. Drawn_ stays false
// until the last step, so leaving early, with no buckets or too many, means an empty chart that
// cannot be saved.
void TTrendsPage::BuildChart() {
    Drawn_ = false;
    HoveredSeries_ = -1;
    HoveredBucket_ = -1;
    FillLegend({});
#ifdef VOK_HAVE_CHARTS
    QChart* Chart = ChartOf();
    Chart->removeAllSeries();
    for (QAbstractAxis* Axis : Chart->axes()) {
        Chart->removeAxis(Axis); // which hands the axis back to us
        delete Axis;
    }
    const std::size_t Buckets = Trend_.BucketCount();
    if (Buckets == 0 || Buckets > MaxChartBuckets)
        return;

    auto* Series = new QStackedBarSeries;
    Series->setBarWidth(0.9);
    // Own codes are numbered from 0 and "Other" follows them: with ten codes it is series 10 of
    // 11. In the trend its counts stand in column OwnColumns. BarText and BarDoubleClicked rely on
    // the same numbering.
    const std::size_t SetCount = SeriesCodes_.size() + (HasOther_ ? 1 : 0);
    for (std::size_t S = 0; S < SetCount; ++S) {
        const bool Other = S == SeriesCodes_.size();
        auto* Set =
            new QBarSet(Other ? QString::fromLatin1(OtherTitle) : ToQString(SeriesCodes_[S]));
        QList<qreal> Values;
        Values.reserve(static_cast<qsizetype>(Buckets));
        for (std::size_t B = 0; B < Buckets; ++B)
            Values.append(static_cast<qreal>(Trend_.CountAt(B, Other ? Trend_.OwnColumns : S)));
        Set->append(Values);
        Set->setColor(Other ? OtherColor : QColor(SeriesColors[S]));
        Set->setBorderColor(Set->color());
        Series->append(Set);
    }
    Chart->addSeries(Series);
    std::vector<std::pair<QString, QColor>> Legend;
    // Labels and colours are read back from the bar sets, so the legend has the order and colours
    // of the bars.
    for (QBarSet* Set : Series->barSets())
        Legend.emplace_back(Set->label(), Set->color());
    FillLegend(Legend);

    // Dates under the bars, at most a dozen of them, each at the bucket it names.
    auto* Dates = new QCategoryAxis;
    Dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Bars are centred on whole numbers, so half a bucket is added at either end to keep the outer
    // bars whole: 30 buckets run from -0.5 to 29.5.
    Dates->setRange(-0.5, static_cast<qreal>(Buckets) - 0.5);
    // Divides rounding up, which keeps the number of labels within the limit: 30 buckets give a
    // step of 3 and ten labels, 13 give a step of 2 and seven. It is at least 1 here, so the loop
    // moves on.
    const std::size_t Step = (Buckets + MaxDateLabels - 1) / MaxDateLabels;
    for (std::size_t B = 0; B < Buckets; B += Step)
        Dates->append(BucketLabel(B), static_cast<qreal>(B));
    Dates->setLabelsAngle(-45);
    Dates->setTruncateLabels(false);
    Dates->setGridLineVisible(false);
    Chart->addAxis(Dates, Qt::AlignBottom);
    Series->attachAxis(Dates);

    // The bars are stacked, so the axis has to fit the largest sum of one bucket, not the largest
    // single count.
    std::int32_t Highest = 0;
    for (std::size_t B = 0; B < Buckets; ++B) {
        std::int64_t Sum = 0;
        for (std::size_t S = 0; S < SetCount; ++S)
            Sum += Trend_.CountAt(B, S == SeriesCodes_.size() ? Trend_.OwnColumns : S);
        Highest = std::max<std::int32_t>(Highest, static_cast<std::int32_t>(Sum));
    }
    // Records come whole: every tick is a whole number.
    const TCountAxis Ticks = CountAxisFor(Highest);
    auto* Counts = new QValueAxis;
    Counts->setLabelFormat(QStringLiteral("%d"));
    Counts->setRange(0, static_cast<qreal>(Ticks.Top));
    // The tick at zero counts as well: a top of 50 in steps of 10 needs six ticks.
    Counts->setTickCount(static_cast<int>(Ticks.Top / Ticks.Step) + 1);
    Counts->setMinorTickCount(0);
    Counts->setTitleText(QStringLiteral("Records"));
    Chart->addAxis(Counts, Qt::AlignLeft);
    Series->attachAxis(Counts);

    // Qt reports the bar set, and its place in the series is the series number the handlers
    // expect. The lambda may hold the bare pointer because the series is also the sender: the
    // connection ends when removeAllSeries deletes it.
    connect(Series, &QStackedBarSeries::hovered, this,
            [this, Series](bool Status, int Index, QBarSet* Set) {
                BarHovered(Status, Index, static_cast<int>(Series->barSets().indexOf(Set)));
            });
    connect(Series, &QStackedBarSeries::doubleClicked, this,
            [this, Series](int Index, QBarSet* Set) {
                BarDoubleClicked(Index, static_cast<int>(Series->barSets().indexOf(Set)));
            });
    Drawn_ = true;
#endif
}

// Returns an empty text for a bucket or series out of range, and for "Other" when there is none;
// eventFilter takes that as nothing to show. A bucket of one day shows a single date, a longer one
// "first to last".
QString TTrendsPage::BarText(int Series, int Bucket) const {
    if (Bucket < 0 || static_cast<std::size_t>(Bucket) >= Trend_.BucketCount() || Series < 0)
        return {};
    const auto B = static_cast<std::size_t>(Bucket);
    const auto S = static_cast<std::size_t>(Series);
    const bool Other = S >= SeriesCodes_.size();
    if (Other && !HasOther_)
        return {};
    const TDateRange Days = Trend_.BucketDays(B);
    QString Text = ToQString(DayText(Days.FromDay));
    if (Days.ToDay != Days.FromDay)
        Text += QStringLiteral(" to ") + ToQString(DayText(Days.ToDay));
    Text += QStringLiteral("\n%1: %2")
                .arg(Other ? QString::fromLatin1(OtherTitle)
                           : QStringLiteral("Err# ") + ToQString(SeriesCodes_[S]))
                .arg(Trend_.CountAt(B, Other ? Trend_.OwnColumns : S));
    return Text;
}

// Shows the text at once and remembers the bar, so that eventFilter can show it again when the
// mouse rests. When the mouse leaves, -1 lets the view answer tooltips itself again.
void TTrendsPage::BarHovered(bool Status, int Bucket, int Series) {
    if (!Status) {
        HoveredSeries_ = -1;
        HoveredBucket_ = -1;
        QToolTip::hideText();
        return;
    }
    HoveredSeries_ = Series;
    HoveredBucket_ = Bucket;
    QToolTip::showText(QCursor::pos(), BarText(Series, Bucket), chvTrend);
}

void TTrendsPage::BarDoubleClicked(int Bucket, int Series) {
    if (Series < 0 || static_cast<std::size_t>(Series) >= SeriesCodes_.size() || Bucket < 0 ||
        static_cast<std::size_t>(Bucket) >= Trend_.BucketCount())
        return; // "Other" stands for many codes: there is no one code to look up
    const TDateRange Days = Trend_.BucketDays(static_cast<std::size_t>(Bucket));
    emit detailsRequested(ToQString(SeriesCodes_[static_cast<std::size_t>(Series)]), Days.FromDay,
                          Days.ToDay);
}

// Does nothing until SetSeams has been called, as both the message and the save go through the
// seams.
void TTrendsPage::btnSaveChartClick() {
    if (!Seams_)
        return;
    // A waiting chart has to be drawn before Drawn_ is tested, or the flag would still speak of
    // the previous one.
    BuildPendingChart();
    if (!Drawn_) {
        QString Why = QStringLiteral("Nothing to save - load a file and run Analyze first.");
        // Tested before Analysed_, which is set in this case too and would lead to the wrong
        // message that the period has no records.
        if (Trend_.BucketCount() > MaxChartBuckets)
            Why = QStringLiteral("Nothing to save - the period has too many buckets to draw; "
                                 "choose larger buckets.");
        else if (Analysed_)
            Why = QStringLiteral("Nothing to save - the period has no records to chart.");
        Seams_->ShowMessage(this, TMessageKind::Information, Why);
        return;
    }
    SaveChartPicture(
        this, *Seams_, QStringLiteral("VOK_Trends.png"), [this] { return ChartPicture(); },
        LoadedFile_);
}

// Describes the picture rather than painting it: the panel's size plus a band for the title, twice
// the title font's height. A panel of 800 by 400 with a font 20 high gives 800 by 440.
TChartPicture TTrendsPage::ChartPicture() const {
    // Above the chart stands its title: a saved picture is seen far from the window that says
    // what it shows.
    QFont TitleFont = font();
    TitleFont.setBold(true);
    TitleFont.setPointSizeF(TitleFont.pointSizeF() * 1.2);
    const int Band = QFontMetrics(TitleFont).height() * 2;
    TChartPicture Picture;
    Picture.Size = QSize(pnlChart->width(), pnlChart->height() + Band);
    Picture.PixelRatio = devicePixelRatioF();
    Picture.Title = Title_;
    // Font, band and size are copied into the lambda, but the title and the panel are read through
    // the page when it runs, so the page must still exist then.
    Picture.Paint = [this, TitleFont, Band, Size = Picture.Size](QPainter& Painter) {
        Painter.fillRect(QRect(QPoint(0, 0), Size), Qt::white);
        Painter.setFont(TitleFont);
        Painter.setPen(Qt::black);
        Painter.drawText(QRect(0, 0, Size.width(), Band), Qt::AlignCenter, Title_);
        // Drawn below the band, so the title does not cover the chart.
        pnlChart->render(&Painter, QPoint(0, Band));
    };
    return Picture;
}

} // namespace vok
