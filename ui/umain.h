// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: load an ERRORS file, rank its codes for a period, list the records behind a
// code, save the ranked table as a report.
//
// The window is a thin layer. Its handlers read the controls, ask log/ and query/ for the work and
// show the result; everything a person answers, and the clock, comes through TWindowSeams.

#include "log/error_list.h"
#include "log/summary.h"
#include "query/health_records.h"
#include "query/period.h"
#include "query/set_summary.h"
#include "query/trend.h"
#include "ui/controls_lock.h"
#include "ui/detail_model.h"
#include "ui/grid_place.h"
#include "ui/log_session.h"
#include "ui/record_passes.h"
#include "ui/window_seams.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class TfrmMain;
}

namespace vok {

class TLoadProgressPanel;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Arguments: the command line without the program's name, as bytes; the first one, when it
    // names an existing file, is loaded at once.
    TfrmMain(std::vector<std::string> Arguments, std::unique_ptr<TWindowSeams> Seams,
             QWidget* Parent = nullptr);
    ~TfrmMain() override;

    // A load, or a pass over the records, is under way on the worker (a trend drawn included).
    bool Working() const;

private slots:
    void FormDropFiles(const std::vector<std::string>& FileNames);
    void btnBrowseClick();
    void btnFolderClick();
    void btnLoadClick();
    void sePastDaysChange();
    void DateRangeChange();
    void btnAnalyzeClick();
    void SummaryOptionChange();
    void btnSaveReportClick();
    void SummaryRowDblClick(const QString& Code);
    void SummarySelectionChange();
    void btnShowDetailClick();
    void TrendBarDblClick(const QString& Code, int FromDay, int ToDay);
    void HealthFloodDblClick(int Flood);
    void HealthBurstsDblClick(int Code);
    void cbFollowClick();

private:
    void ConnectEvents();
    void ConnectSession();
    void FormCreate();
    // Loads FileName on the worker; what comes after (the analysis, then AfterLoad) once it has
    // worked.
    void LoadFile(const std::string& FileName, std::function<void()> AfterLoad = {});
    // Opens what a person chose or dropped: one file as ever, several files or a folder as a set.
    void OpenPaths(const std::vector<std::string>& Paths);
    // Loads the log set of Paths on the worker, as LoadFile loads one file.
    void LoadSet(std::vector<std::string> Paths, std::function<void()> AfterLoad = {});
    // What the session says of a load.
    void RecordsAboutToChange();
    void TakeLoaded();
    void LoadCancelled(const std::string& FileName);
    void LoadFailed(const std::string& Status, const std::string& Message);
    // Locks what acts on the records while a load runs.
    void LockForLoad();
    // True when the file the path names is loaded; otherwise loads it (AfterLoad once it has).
    bool EnsureLoaded(std::function<void()> AfterLoad = {});
    // The period the controls choose, and the days it stands for now (false, after a warning,
    // when From lies after To).
    TPeriodChoice ChosenPeriod() const;
    bool GetDateRange(TDateRange& Range);
    // Ranks the codes of Period on the worker; the summary is shown (then AfterSummary runs)
    // while the health figures are still counted.
    void Analyse(const TPeriodChoice& Period, bool WithTrends = true,
                 std::function<void()> AfterSummary = {});
    void ShowTypedDetails();
    // Searches on the worker and lists what it found; Then says whether it could.
    void ShowDetails(const TRecordSearch& Search, std::function<void(bool Found)> Then = {});
    void ShowSummary(bool WithTrends = true);
    // Lists below the Summary grid the machines that saw the one code chosen in it, when the
    // analysis was of a set of several machines; hides the list otherwise.
    void ShowMachineBreakdown();
    // Draws the Trends page again, worked out on the worker.
    void ShowTrends();
    // Lists on the Details page the records a health figure stands for; Then gets how many.
    void ShowHealthRecords(std::vector<THealthSpan> Spans, std::optional<std::string> CodeText,
                           std::function<void(std::size_t Count)> Then);
    // What the session says of the file followed.
    void FollowingStopped(const std::string& Why, const std::string& Message);
    void TakeReloaded();
    void ShowFollowedRecords(std::size_t New);
    void RestoreSummaryPlace(const TGridPlace& Place);
    void SetStatusAfterJobs(const std::string& Text);
    // Shows the records loaded at Indices on the Details page, with their origins for a set.
    void ShowDetailRows(std::vector<std::size_t> Indices);

    bool Busy() const;
    void ClearAnalysis();
    void SetStatusText(const QString& Text);
    void ShowMessage(TMessageKind Kind, const QString& Text);
    void ShowErrorReport(const QString& Text);
    template <typename TBody> void Handle(TBody&& Body);

    TSummaryList FSummary;
    // Per entry of FSummary, the machines that saw its code; empty for one machine.
    std::vector<std::size_t> FMachineCounts;
    std::vector<std::vector<TMachineCount>> FMachineRows; // how often each, first and last day
    std::int64_t FTotal = 0;
    std::string FFirstDate;
    std::string FLastDate;
    TTrendPeriod FTrendPeriod; // the period of the last analysis, for the Trends page
    bool FUpdating = false;
    // A result of an analysis stands in FSummary and its figures (none after a load, until the
    // analysis that ends it has run through).
    bool FAnalysed = false;
    // As the person chose it: "past N days" moves with the calendar at each analysis again.
    std::optional<TPeriodChoice> FAnalysedPeriod;
    // The search whose rows the Details page shows, to run again when the log grows.
    std::optional<TRecordSearch> FShownSearch;
    // What a load asked for comes once it has been taken (and analysed).
    std::function<void()> FAfterLoad;

    TFileDialogSettings dlgOpen;
    TFileDialogSettings dlgSave;

    // The controls, under their names, as the layout builds them.
    std::unique_ptr<Ui::TfrmMain> Ui_;
    std::vector<std::string> Arguments_;
    std::unique_ptr<TWindowSeams> Seams_;
    TLogSession* Session_ = nullptr;
    std::unique_ptr<TRecordPasses> Passes_;
    TLoadProgressPanel* LoadPanel_ = nullptr;
    // The controls that act on the records, out of use while a load runs.
    std::optional<TControlsLock> LoadLock_;
};

} // namespace vok
