#include "trends_page.h"

#include "grid_view.h"
#include "qt_text.h"
#include "query/calendar.h"
#include "query/summary_rows.h"
#include "trend_context_model.h"
#include "window_seams.h"

#include <QBuffer>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QToolTip>
#include <QVBoxLayout>

#ifdef VOK_HAVE_CHARTS
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#endif

#include <algorithm>

namespace vok {

namespace {

constexpr const char* OtherTitle = "Other";
constexpr int MaxDateLabels = 12;

struct TSizeChoice {
    const char* Title;
    TBucketSize Size;
};
constexpr TSizeChoice SizeChoices[] = {{"Auto", TBucketSize::Auto},
                                       {"Day", TBucketSize::Day},
                                       {"Week", TBucketSize::Week},
                                       {"Month", TBucketSize::Month}};

const char* SizeTitle(TBucketSize Size) {
    for (const TSizeChoice& Choice : SizeChoices)
        if (Choice.Size == Size)
            return Choice.Title;
    return "Day";
}

} // namespace

TTrendsPage::TTrendsPage(QWidget* Parent) : QWidget(Parent) {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    auto* Top = new QHBoxLayout;
    auto* lblBucket = new QLabel(QStringLiteral("Buckets:"), this);
    cbBucket = new QComboBox(this);
    cbBucket->setObjectName(QStringLiteral("cbBucket"));
    for (const TSizeChoice& Choice : SizeChoices)
        cbBucket->addItem(QString::fromLatin1(Choice.Title));
    lblBucket->setBuddy(cbBucket);
    lblTrend = new QLabel(this);
    lblTrend->setObjectName(QStringLiteral("lblTrend"));
    btnSaveChart = new QPushButton(QStringLiteral("Save Chart..."), this);
    btnSaveChart->setObjectName(QStringLiteral("btnSaveChart"));
    Top->addWidget(lblBucket);
    Top->addWidget(cbBucket);
    Top->addSpacing(12);
    Top->addWidget(lblTrend, 1);
    Top->addWidget(btnSaveChart);
    Layout->addLayout(Top);

    auto* Split = new QSplitter(Qt::Vertical, this);
#ifdef VOK_HAVE_CHARTS
    auto* Chart = new QChart;
    Chart->legend()->setAlignment(Qt::AlignRight);
    Chart->setMargins(QMargins(4, 4, 4, 4));
    auto* View = new QChartView(Chart, Split); // the view owns the chart
    View->setRenderHint(QPainter::Antialiasing);
    View->setMinimumHeight(200);
    chvTrend = View;
#else
    auto* Missing = new QLabel(QStringLiteral("This build has no chart (it needs Qt Charts): the "
                                              "table below gives each code's figures."),
                               Split);
    Missing->setAlignment(Qt::AlignCenter);
    Missing->setWordWrap(true);
    chvTrend = Missing;
    btnSaveChart->hide();
#endif
    chvTrend->setObjectName(QStringLiteral("chvTrend"));
    ContextModel_ = new TTrendContextModel(this);
    grdContext = new TGridView(Split);
    grdContext->setObjectName(QStringLiteral("grdContext"));
    grdContext->UseModel(ContextModel_, TTrendContextModel::Columns);
    Split->addWidget(chvTrend);
    Split->addWidget(grdContext);
    Split->setStretchFactor(0, 3);
    Split->setStretchFactor(1, 2);
    Layout->addWidget(Split, 1);

    connect(cbBucket, &QComboBox::currentIndexChanged, this, [this] { emit bucketSizeChanged(); });
    connect(btnSaveChart, &QPushButton::clicked, this, &TTrendsPage::btnSaveChartClick);
    Clear();
}

TTrendsPage::~TTrendsPage() = default;

TBucketSize TTrendsPage::ChosenSize() const {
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

void TTrendsPage::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    BuildPendingChart();
}

void TTrendsPage::BuildPendingChart() {
    if (ChartPending_) {
        ChartPending_ = false;
        BuildChart();
    }
}

void TTrendsPage::Clear(const QString& Note) {
    Trend_ = TTrend{};
    SeriesCodes_.clear();
    HasOther_ = false;
    Drawn_ = false;
    ChartPending_ = false;
    ContextModel_->Clear();
#ifdef VOK_HAVE_CHARTS
    QChart* Chart = ChartOf();
    Chart->removeAllSeries();
    for (QAbstractAxis* Axis : Chart->axes()) {
        Chart->removeAxis(Axis); // which hands the axis back to us
        delete Axis;
    }
    Chart->setTitle({});
#endif
    lblTrend->setText(Note);
}

void TTrendsPage::ShowAnalysis(const TErrorList& Errors, const TTrendPeriod& Period,
                               const TSummaryList& Summary, const std::vector<std::size_t>& Shown,
                               const std::vector<std::size_t>& Selected) {
    if (Summary.empty() || Shown.empty()) {
        Clear(QString::fromLatin1(Summary.empty() ? NoErrorsInRangeText : ""));
        return;
    }
    // The groups of every row shown, for the table; the series come from them.
    const std::vector<std::uint32_t> Groups = GroupsOfRows(Errors, Summary, Shown);
    std::vector<std::size_t> Chosen;
    for (const std::size_t Position : Selected)
        if (Position < Shown.size())
            Chosen.push_back(Position);
    std::sort(Chosen.begin(), Chosen.end());
    Chosen.erase(std::unique(Chosen.begin(), Chosen.end()), Chosen.end());
    const bool BySelection = !Chosen.empty();
    if (!BySelection) {
        Chosen.resize(Shown.size());
        for (std::size_t K = 0; K < Shown.size(); ++K)
            Chosen[K] = K;
    }

    TTrendColumns Columns;
    SeriesCodes_.clear();
    std::vector<std::uint32_t> Rest;
    for (const std::size_t Position : Chosen) {
        if (Columns.Own.size() < MaxOwnSeries) {
            Columns.Own.push_back(Groups[Position]);
            SeriesCodes_.emplace_back(Summary[Shown[Position]].CodeText);
        } else {
            Rest.push_back(Groups[Position]);
        }
    }
    // Without a selection "Other" is every code of the period not drawn on its own (those the
    // grid leaves out too); with one, only the selected codes beyond the first ten.
    if (BySelection)
        Columns.OtherGroups = Rest;
    HasOther_ = !BySelection || !Rest.empty();

    const TBucketSize Wanted = ChosenSize();
    Trend_ = BuildTrend(Errors, Period, Wanted, Columns);
    QString Note;
    if (Trend_.TooManyBuckets) {
        Note = QStringLiteral("Too many %1s for this period: by month. ")
                   .arg(QString::fromLatin1(BucketSizeName(Wanted)));
        Trend_ = BuildTrend(Errors, Period, TBucketSize::Month, Columns);
    }

    std::vector<TContextRow> Rows;
    Rows.reserve(Shown.size());
    for (std::size_t K = 0; K < Shown.size(); ++K) {
        const TSummaryRec& Row = Summary[Shown[K]];
        Rows.push_back({std::string(Row.CodeText), Row.Count, CodeContextOf(Trend_, Groups[K])});
    }
    ContextModel_->SetRows(std::move(Rows));

    if (Trend_.BucketCount() > 0) {
        Note += QStringLiteral("%1 by %2 from %3 to %4")
                    .arg(QString::number(Trend_.Total),
                         QString::fromLatin1(BucketSizeName(Trend_.Size)),
                         ToQString(DayText(Trend_.FirstDay)), ToQString(DayText(Trend_.LastDay)));
        if (Trend_.Previous)
            Note += QStringLiteral("   previous period %1 to %2")
                        .arg(ToQString(DayText(Trend_.Previous->FromDay)),
                             ToQString(DayText(Trend_.Previous->ToDay)));
    }
    // "Auto" says what it stands for this time.
    cbBucket->setItemText(0, Wanted == TBucketSize::Auto
                                 ? QStringLiteral("Auto (%1)").arg(SizeTitle(Trend_.Size))
                                 : QString::fromLatin1(SizeChoices[0].Title));
    ChartPending_ = true;
    if (isVisible())
        BuildPendingChart();
    if (Trend_.BucketCount() > MaxChartBuckets)
        Note += QStringLiteral("   %1 buckets: too many to draw, choose larger buckets")
                    .arg(Trend_.BucketCount());
    lblTrend->setText(Note);
}

QString TTrendsPage::BucketLabel(std::size_t Bucket) const {
    const std::string Start = DayText(Trend_.Starts[Bucket]);
    if (Trend_.Size == TBucketSize::Month)
        return ToQString(std::string_view(Start).substr(0, Start.size() - 3));
    return ToQString(Start);
}

void TTrendsPage::BuildChart() {
    Drawn_ = false;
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
    const std::size_t SetCount = SeriesCodes_.size() + (HasOther_ ? 1 : 0);
    for (std::size_t S = 0; S < SetCount; ++S) {
        const bool Other = S == SeriesCodes_.size();
        auto* Set =
            new QBarSet(Other ? QString::fromLatin1(OtherTitle) : ToQString(SeriesCodes_[S]));
        QList<qreal> Values;
        Values.reserve(static_cast<qsizetype>(Buckets));
        for (std::size_t B = 0; B < Buckets; ++B)
            Values.append(Trend_.CountAt(B, Other ? Trend_.OwnColumns : S));
        Set->append(Values);
        if (Other)
            Set->setColor(QColor(0xA0, 0xA0, 0xA0));
        Series->append(Set);
    }
    Chart->addSeries(Series);

    // Dates under the bars, at most a dozen of them, each at the bucket it names.
    auto* Dates = new QCategoryAxis;
    Dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    Dates->setRange(-0.5, static_cast<qreal>(Buckets) - 0.5);
    const std::size_t Step = (Buckets + MaxDateLabels - 1) / MaxDateLabels;
    for (std::size_t B = 0; B < Buckets; B += Step)
        Dates->append(BucketLabel(B), static_cast<qreal>(B));
    Dates->setLabelsAngle(-45);
    Dates->setTruncateLabels(false);
    Dates->setGridLineVisible(false);
    Chart->addAxis(Dates, Qt::AlignBottom);
    Series->attachAxis(Dates);

    std::int32_t Highest = 0;
    for (std::size_t B = 0; B < Buckets; ++B) {
        std::int64_t Sum = 0;
        for (std::size_t S = 0; S < SetCount; ++S)
            Sum += Trend_.CountAt(B, S == SeriesCodes_.size() ? Trend_.OwnColumns : S);
        Highest = std::max<std::int32_t>(Highest, static_cast<std::int32_t>(Sum));
    }
    auto* Counts = new QValueAxis;
    Counts->setLabelFormat(QStringLiteral("%d"));
    Counts->setRange(0, std::max(Highest, 1));
    Counts->applyNiceNumbers();
    Counts->setTitleText(QStringLiteral("Records"));
    Chart->addAxis(Counts, Qt::AlignLeft);
    Series->attachAxis(Counts);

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

void TTrendsPage::BarHovered(bool Status, int Bucket, int Series) {
    if (!Status) {
        QToolTip::hideText();
        return;
    }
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

void TTrendsPage::btnSaveChartClick() {
    if (!Seams_)
        return;
    BuildPendingChart();
    if (!Drawn_) {
        Seams_->ShowMessage(this, TMessageKind::Information,
                            QStringLiteral("Nothing to save - load a file and run Analyze first."));
        return;
    }
    TFileDialogSettings Dialog;
    Dialog.Title = QStringLiteral("Save chart as");
    Dialog.Filters = {QStringLiteral("PNG image (*.png)"), QStringLiteral("SVG image (*.svg)")};
    Dialog.DefaultSuffix = QStringLiteral("png");
    Dialog.FileName = QStringLiteral("VOK_Trends.png");
    const std::optional<QString> Chosen = Seams_->ChooseFileToSave(this, Dialog);
    if (!Chosen)
        return;
    QString Reason;
    if (!WriteChart(*Chosen, Reason))
        Seams_->ShowMessage(
            this, TMessageKind::Error,
            QStringLiteral("Unable to create file \"%1\": %2").arg(*Chosen, Reason));
}

bool TTrendsPage::WriteChart(const QString& FileName, QString& Reason) const {
    // The image is made whole in memory first, then written in one step, so that a failure
    // leaves no half-written file and an earlier one as it was.
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
#ifdef VOK_HAVE_CHARTS
    if (FileName.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator Svg;
        Svg.setOutputDevice(&Buffer);
        Svg.setSize(chvTrend->size());
        Svg.setViewBox(chvTrend->rect());
        Svg.setTitle(QStringLiteral("VOK trends"));
        QPainter Painter(&Svg);
        chvTrend->render(&Painter);
    } else
#endif
        if (!chvTrend->grab().save(&Buffer, "PNG")) {
        Reason = QStringLiteral("the image could not be made");
        return false;
    }
    Buffer.close();
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit()) {
        Reason = File.errorString();
        return false;
    }
    return true;
}

} // namespace vok
