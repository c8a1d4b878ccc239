#include "report_file.h"

#include <QSaveFile>

namespace vok {

bool WriteFileAtomically(const QString& FileName, std::string_view Bytes, QString& Reason) {
    QSaveFile File(FileName);
    // Unbuffered: a buffered QSaveFile writes its last block while it closes in commit(), and a
    // failure there (a full disk) is not reported, so a cut-short file would count as saved.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        Reason = File.errorString();
        return false;
    }
    const char* Next = Bytes.data();
    auto Left = static_cast<qint64>(Bytes.size());
    while (Left > 0) {
        // A short write is followed by one more, which fails with the system's reason.
        const qint64 Written = File.write(Next, Left);
        if (Written <= 0) {
            Reason = File.errorString();
            File.cancelWriting();
            return false;
        }
        Next += Written;
        Left -= Written;
    }
    if (!File.commit()) {
        Reason = File.errorString();
        return false;
    }
    return true;
}

} // namespace vok
