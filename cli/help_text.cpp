// SPDX-License-Identifier: GPL-3.0-or-later
#include "help_text.h"

#include <string>

#ifndef VOK_VERSION
// Stands in only when the build has not defined VOK_VERSION already, so a value passed on the
// compiler's command line wins over it. Whatever is passed has to be a quoted string literal,
// because VersionText joins it to its neighbours by placing them side by side: a bare 2.1.0 would
// not compile there, while "2.1.0" with its quotes gives "vok 2.1.0".
#define VOK_VERSION "2.0.0"
#endif

namespace vok::cli {

namespace {

// Shared by UsageText and HelpText, so a command or option added here shows up in both the usage
// error and the full help; its description in Explanation is a separate edit. The raw literal is
// printed as it stands: indentation and line breaks are part of the output, backslash escapes are
// not interpreted, and a closing parenthesis directly followed by a double quote would end the
// text early. It opens right after the delimiter, so no blank line comes first, and it ends in a
// line break, so whatever is appended starts on a line of its own.
constexpr std::string_view Synopsis =
    R"(Usage:
  vok summary FILE [RANGE] [--top N | --all] [--non-recoverable] [--context]
              [--format F] [--follow [--every SECONDS]]
  vok search  FILE [RANGE] [--code CODE] [--keyword TEXT | --regex PATTERN
              [--case-sensitive]] [--limit N] [--format F] [--follow]
  vok report  FILE [RANGE] [--top N | --all] [--non-recoverable] [-o PATH]
              [--health [--flood N/MINUTES] [--chatter K/SECONDS]]
  vok trend   FILE [RANGE] [--code CODE]... [--by auto|day|week|month] [--top N]
              [--format F]
  vok health  FILE [RANGE] [--flood N/MINUTES] [--chatter K/SECONDS] [--format F]
  vok --help | --version
RANGE, given at most one way (the default is --days 90):
  --days N [--today DATE]  |  [--from DATE] [--to DATE]  |  --all-dates
)";

// Only UsageText appends this: someone who mistyped an option gets the synopsis and a pointer to
// the long text, while HelpText leaves the hint out because its reader already has that text. The
// raw literal lets the quotes around the command stand without backslashes, and it closes on the
// following source line so that the message ends with a line break.
constexpr std::string_view UsageHint = R"(Run "vok --help" for what each option does.
)";

// The line break straight after the opening delimiter is deliberate: Synopsis already ends its
// last line, so this one becomes the blank line between the two. Nothing here wraps or aligns
// text, so new lines have to be broken by hand and keep the columns, option descriptions starting
// at the 21st. Defaults and limits are plain words not tied to any constant, so a changed default
// must be changed here too, and per command: --top is 20 for summary and report but 10 for trend.
// Counts need care as well: --days 7 means today and seven days before, eight dates up to today.
constexpr std::string_view Explanation =
    R"(
vok reads an ERRORS log written by WMX and tells which error codes occurred
most often in a period and which records of that period match an error code
or a keyword or pattern. It gives the same answers as the VOK window.

Commands:
  summary  Lists the error codes of the period, most frequent first, one line
           a code: code, count, source, description, separated by tabs. Source
           and description are those of the code's latest record. The totals
           (records, distinct codes, codes shown, first and last date) are
           written to standard error.
  search   Lists the records of the period that match --code and --keyword
           (or --regex), in file order, one line a record: date, time,
           code, source, description, separated by tabs. The counts are
           written to standard error.
  report   Saves the table of "summary" as a text report with a short header
           (UTF-8, Windows line ends), the same report the window saves.
  trend    Counts the records of the period per day, week or month: a header
           line, then one line a bucket: its first day (a week's Monday, a
           month's 1st), one count for each code column, "Other" (every other
           code) and the total. Buckets run without gaps from the period's
           first day to its last; an open side of the period takes the date
           of its first or last record. The counts add up to the summary's.
  health   Measures the period against the alarm-management benchmarks
           (ISA-18.2 / IEC 62682, EEMUA 191). Four tables, each row led by its
           table's name, each table (in tsv and csv) by a header line:
           figure   the rates per day, hour and 10 minutes (average, busiest,
                    share of hours above 6 and 12, of 10 minutes above 1 and
                    2 records), the floods, the top ten codes' share, the
                    chattering codes and the thresholds used; each beside its
                    benchmark (acceptable, manageable) and how it stands:
                    within, above acceptable or above manageable;
           flood    each flood: start, end, records, windows and its three
                    most frequent codes with their counts;
           chatter  each chattering code: count, bursts, largest burst and
                    the start of the last one;
           code     every code in the summary's order: count, share and
                    cumulative share (%), and the seconds between its
                    records: how many gaps, the shortest and the median.
           A record's time is the HH:MM:SS after its date (a fraction is
           ignored); a record without one counts only in the records, days
           and codes. A record earlier than the one before it of its code is
           out of order, left out of that code's chattering and gaps; one
           that comes more than a day after its window is late, counted in
           its window but not among its flood's codes.
           The file is read once, in constant memory.

The period (RANGE), given at most one way. A record's date is the date at the
start of its timestamp.
  --days N          Today and the N days before it, and any later date.
                    N is 1 to 36500. This is the default, with N = 90.
  --from DATE       The first day of the period, included.
  --to DATE         The last day of the period, included. Without --from the
                    period has no start; without --to it has no end.
  --all-dates       Every record, whatever its date.
  --today DATE      The day that --days counts back from, in place of the
                    computer's date (for repeatable runs).
  A DATE is written YYYY-MM-DD, four digits, two and two, for example
  2024-03-01.

Options of summary and report:
  --top N           Show the N most frequent codes, N from 1 to 10000
                    (default 20).
  --all             Show every code of the period.
  --non-recoverable Show only the codes above 1000; --top then counts only
                    those.

  --context         Add to each code its share of the period's records (%),
                    the first and last day it was seen in the period, its
                    count in the previous period (as many days, directly
                    before) and the change against it: +n or -n and the
                    percentage, or "new" when it was absent before. Without a
                    start and an end (past N days, or --from with --to) there
                    is no previous period and those columns stay empty. With
                    tsv they come before the description, which stays last
                    as it may hold tabs: code, count, source, share, first
                    seen, last seen, previous, change, change %, description.

Options of health (and of report with --health):
  --flood N/MINUTES A flood is a run of windows of MINUTES minutes (from
                    midnight; a number that divides 1440) each with more
                    than N records. Default 10/10; N alone keeps 10 minutes.
  --chatter K/SECONDS
                    A code chatters when K or more of its records come within
                    SECONDS seconds of the first of them (a burst). Default
                    3/60; K alone keeps 60 seconds. The median gap of a code
                    with more than 256 gaps is read from a histogram, within
                    3.2 % (median_exact is then false).

Options of search:
  --code CODE       Only records whose code is written exactly CODE, as in the
                    file: 042 does not match 42. Blanks around CODE are ignored.
  --keyword TEXT    Only records whose description contains TEXT. The letters
                    a-z match in either case, every other character only
                    itself. Blanks around TEXT are ignored.
                    With --code too, a record must match both.
  --regex PATTERN   Only records whose description matches the regular
                    expression PATTERN somewhere (Perl syntax, as PCRE2 reads
                    it). The letters a-z match in either case, every other
                    character only itself; the bytes of the description are
                    matched as they are, without UTF-8 decoding. PATTERN is
                    used as given, blanks at its ends included. Not together
                    with --keyword; with --code, as --keyword.
  --case-sensitive  With --regex: letters match only in the case written.
  --limit N         List at most N records (default 100000; 0 lists all). The
                    counts still cover every match.

Following a log that a machine keeps writing (summary and search):
  --follow          Go on reading the file as lines are appended to it, until
                    Ctrl+C (or SIGTERM, or a reader of the output that goes
                    away); the exit status is then 0. The file is shared with
                    its writer and read up to its last complete line. search
                    lists the matches so far as above, then each new matching
                    record of the period as one more line (--limit counts only
                    the first list); summary prints the summary again, after
                    a blank line, when the file has changed. When another file
                    takes the log's name (a rotation), the old one is read to
                    its end first, then the new one from its start; a file
                    cut short is read again from its start. A log that is
                    empty, blank or not there (yet) is waited for, without a
                    time limit. Standard error says what happened each time.
                    A Ctrl-Z ends following with status 0 and a message, a
                    bad line with status 1. Over a set, every file of it is
                    followed, and its folders are watched: a file renamed
                    within the set is read on under its new name, a new one
                    from its start, one that leaves the set to its end; a
                    Ctrl-Z ends its own file only.
  --every SECONDS   With summary --follow: print the summary again at most
                    once every SECONDS seconds, a whole number from 1 (default
                    5). The file is looked at about once a second.

A set of logs (summary, search, report, trend and health):
  [--glob PATTERN]... [--machine-from REGEX] [--keep-going] [--by machine]
  FILE...           Several files and folders in place of one: their records
                    are answered as one file holding them all in time order
                    would be (records of one time: machine by machine, then
                    oldest file first). A folder means the logs in it and its
                    subfolders: names matching *.log, *.txt (also rotated,
                    as ERRORS.log.1) and ERRORS*, each also compressed (.gz,
                    read in place). Hidden files and folders, and reports
                    that vok wrote, are not read. A file named twice, a link
                    to one, or a copy byte for byte is read once (standard
                    error says so).
  --glob PATTERN    The names a folder's logs match, in place of the default;
                    give it again for more (* ? and [...] as in a shell).
  --machine-from REGEX
                    The machine of each file: the first group of REGEX (one
                    group in parentheses) found in its path, written with /.
                    By default a file's machine is its folder below the
                    folder given, or, for files side by side, its own name
                    without rotation suffixes and .log or .txt.
  --keep-going      A file that cannot be read or holds a bad line is left
                    out: standard error names each with its reason and the
                    status line says how many were skipped. Without it such
                    a file ends the command, its name before the message.
  --by machine      summary: one row per code and machine (code, machine,
                    count, source, description). search: the rows machine by
                    machine. trend: one group of columns per machine (give
                    --by twice for a bucket size too). health: each table's
                    rows machine by machine, each led by its machine after
                    the table's name (a column "machine" after "table"), the
                    figures of each machine those of its own logs; the
                    status has a line of counts per machine. report: after
                    the table, each of its codes' machines, most records
                    first, with the count and the first and last day.
  A set's summary has a column "machines" (how many machines saw the code)
  when it holds more than one machine; its search rows start with the
  machine and the file. The status line ends with the files read. health
  over a set (and report --health) keeps about 32 bytes per record of the
  period (with --by machine, one machine's at a time) to put them in time
  order across the files, which a code's bursts and gaps follow.

Options of trend:
  --code CODE       A code column; give it again for more (at most 100, each
                    a different code), in the order wanted. Without it the
                    columns are the most frequent codes of the period.
  --top N           How many of the most frequent codes get a column, N from
                    1 to 100 (default 10).
  --by SIZE         auto (default: days up to 120 days, weeks up to two
                    years, months beyond), day, week (Monday to Sunday) or
                    month.

Output format of summary, search, trend and health:
  --format tsv      Tab-separated lines, as above (the default).
  --format csv      CSV as RFC 4180 has it: a header line, fields that hold a
                    comma, a quote, CR or LF in quotes, CR LF line ends.
  --format jsonl    One JSON object a line with named fields (trend puts its
                    code columns under "counts"). Text that is not valid UTF-8
                    is written with U+FFFD in its place, in JSON only: tsv and
                    csv keep the file's bytes as they are.

Options of report:
  -o, --output PATH Where to save the report (default VOK_Report.txt in the
                    current folder; - writes it to standard output). The file
                    is written whole under a temporary name and then renamed,
                    so an earlier report is never left half-written. A link
                    is followed and stays a link; a FIFO or a device is
                    written to directly; a replaced file keeps its mode. Where
                    the folder allows no new file, a writable file is written
                    in place (and vok says so). The log itself is never
                    overwritten.
  --health          Add the health figures, floods and chattering codes of
                    the period after the table (see health).

Other options:
  -h, --help        Show this text.
  --version         Show the version.

Examples:
  vok summary ERRORS.txt --days 7 --non-recoverable
  vok search ERRORS.txt --from 2024-03-01 --to 2024-03-31 --code 1001
  vok search ERRORS.txt --all-dates --regex "axis [0-9]+ .*following error"
  vok report ERRORS.txt --all-dates --all -o weekly-report.txt
  vok trend ERRORS.txt --days 30 --code 1001 --code 205 --by day
  vok summary ERRORS.txt --context --format csv > codes.csv
  vok search ERRORS.txt --days 1 --keyword timeout --follow
  vok health ERRORS.txt --days 30 --flood 10/10 --chatter 3/60
  vok summary logs/ --all-dates --by machine --format csv --keep-going
  vok search press1/ERRORS.log* --days 7 --code 1001 --format jsonl
  vok health logs/ --days 30 --by machine --format csv

Exit status: 0 when the command did its work, also when nothing matched, and
when following was ended by Ctrl+C or a Ctrl-Z in the log; 1 when the file cannot be read, --from
lies after --to, there is nothing to report, the report cannot be written
(also over the log itself), a pattern needs too much work on a record or a
followed log gets a bad line; 2 when the command line is wrong (a pattern
that does not compile included).
)";

} // namespace

// Joins the synopsis and the hint once and hands out a view of the result, so repeated calls cost
// no further copying. The caller gets no ownership and has nothing to free. The view stays good
// until static objects are destroyed at the end of the program, so code that runs during that
// teardown, such as the destructor of another static object, must not rely on it.
std::string_view UsageText() {
    // Has to be static: the function returns a view, and a view of an ordinary local string would
    // dangle as soon as the function returned. The language runs this initialisation on the first
    // call only and guards it against several threads arriving together. Both parts are turned
    // into std::string first because two string views cannot be added with +. If the allocation
    // throws, the string counts as not yet built and the next call tries again.
    static const std::string Text = std::string(Synopsis) + std::string(UsageHint);
    // The string converts to a view without copying its characters, so every call returns the same
    // address and length. The length covers the final line break of UsageHint, which means a
    // caller can write the text as it is without adding one.
    return Text;
}

// Works as UsageText does, with the long explanation in place of the hint. Because it starts from
// the same Synopsis, the command forms shown by the help and those shown after a usage error
// cannot drift apart. The same lifetime applies to the returned view: it refers to storage kept by
// this function, not to a copy made for the caller.
std::string_view HelpText() {
    // A separate object from the Text in UsageText, since each static belongs to its own function;
    // the long text is therefore put together only in a run that asks for it. The order matters:
    // Synopsis ends with a line break and Explanation begins with one, which gives exactly one
    // blank line between them. Swapped, the output would open with a blank line and the RANGE
    // notes would end up at the bottom, after the exit status.
    static const std::string Text = std::string(Synopsis) + std::string(Explanation);
    return Text;
}

// Needs no static string, unlike the two functions above: its pieces are all literals, so the
// compiler joins them and nothing is built or allocated while the program runs. The view points at
// a literal, which exists for the whole run, teardown included.
std::string_view VersionText() {
    // Three neighbouring literals become one before the view is made. With the default version
    // that is "vok " (4 characters), "2.0.0" (5) and the line break (1), a view of 10 characters.
    // The blank after the name is inside the first literal and has to stay there, as joining adds
    // no separator. The length is found by looking for the terminating zero, which is not part of
    // the view.
    return "vok " VOK_VERSION "\n";
}

} // namespace vok::cli
