#include "error_record.h"

#include "day_number.h"
#include "line_format.h"
#include "numbers.h"

#include <cstring>

namespace vok {

namespace detail {

namespace {

// Column 4 and 5 must be exactly "TRUE" or "FALSE", byte for byte.
bool ReadFlag(std::string_view Column, bool& Flag) noexcept {
    if (Column == "TRUE") {
        Flag = true;
        return true;
    }
    if (Column == "FALSE") {
        Flag = false;
        return true;
    }
    return false;
}

} // namespace

bool ParseColumns(std::string_view Line, const std::array<std::size_t, ColumnTabs>& Tabs,
                  TErrorRec& Rec) noexcept {
    const auto Column = [&](std::size_t K) {
        const std::size_t Begin = K == 0 ? 0 : Tabs[K - 1] + 1;
        return Line.substr(Begin, Tabs[K] - Begin);
    };
    const std::string_view Column2 = Column(1);
    Rec.Description = Line.substr(Tabs[5] + 1);
    Rec.Column1 = Column(0);
    Rec.DateText = Column2.substr(0, 10);
    Rec.TimeText = Column2.size() > 11 ? Column2.substr(11) : std::string_view{};
    Rec.CodeText = Column(2);
    Rec.Code = StrToIntOrInvalid(Rec.CodeText);
    Rec.Source = Column(5);
    Rec.DayNumber = DateTextToDayNumber(Rec.DateText);
    if (Rec.DayNumber == InvalidNumber || Rec.Code == InvalidNumber)
        return false;
    return ReadFlag(Column(3), Rec.Flag4) && ReadFlag(Column(4), Rec.Flag5);
}

} // namespace detail

bool ParseErrorLine(std::string_view Line, TErrorRec& Rec) noexcept {
    Rec = TErrorRec{};
    std::array<std::size_t, detail::ColumnTabs> Tabs{};
    std::size_t From = 0;
    for (std::size_t& Tab : Tabs) {
        const void* Found = From < Line.size()
                                ? std::memchr(Line.data() + From, '\t', Line.size() - From)
                                : nullptr;
        if (!Found)
            return false; // fewer than six tabs
        Tab = static_cast<std::size_t>(static_cast<const char*>(Found) - Line.data());
        From = Tab + 1;
    }
    return detail::ParseColumns(Line, Tabs, Rec);
}

} // namespace vok
