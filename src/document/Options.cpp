#include "document/Options.h"

#include "document/NoteRecord.h"
#include "storage/uHelpers.h"

namespace {
const QString kOptions = QStringLiteral("Options");

// Each convenience and its key in the settings file, in the order they are written.
struct TConvenienceKey {
    bool TConveniences::*Flag;
    const char* Key;
};
constexpr TConvenienceKey ConvenienceKeys[] = {
    {&TConveniences::ReadableClips, "ClipReadableText"},
    {&TConveniences::SortTagPane, "SortTagPane"},
    {&TConveniences::CautiousQuestions, "QuestionsDefaultToNo"},
    {&TConveniences::AskBeforeDiscard, "AskBeforeDiscardingNote"},
    {&TConveniences::AskBeforeReplace, "AskBeforeReplacingFile"},
    {&TConveniences::HelpHistory, "HelpHistory"},
    {&TConveniences::ReportHotKeys, "ReportMissingHotKeys"},
};
} // namespace

TConveniences ReadConveniences(TBigIniFile& ini) {
    TConveniences c;
    for (const TConvenienceKey& k : ConvenienceKeys)
        c.*k.Flag = ini.ReadBool(kOptions, QString::fromLatin1(k.Key), false);
    return c;
}

void WriteConveniences(TBigIniFile& ini, const TConveniences& c) {
    for (const TConvenienceKey& k : ConvenienceKeys)
        ini.WriteBool(kOptions, QString::fromLatin1(k.Key), c.*k.Flag);
}

TAppSettings ReadAppSettings(const QString& configFile, const QString& defaultDocument) {
    TBigIniFile ini(configFile);
    TAppSettings s;
    rOptions& o = s.Options;
    o.DefaultForeColor = ReadColorOr(ini, kOptions, QStringLiteral("DefaultForeColor"), clBlack);
    o.DefaultBackColor = ReadColorOr(ini, kOptions, QStringLiteral("DefaultBackColor"), clWhite);
    o.FontName =
        ini.ReadString(kOptions, QStringLiteral("FontName"), QStringLiteral("Times New Roman"));
    o.AutoClip = ini.ReadBool(kOptions, QStringLiteral("AutoClip"), false);
    o.DoNotifier = ini.ReadBool(kOptions, QStringLiteral("DoNotifier"), true);
    o.DoBackup = ini.ReadBool(kOptions, QStringLiteral("DoBackup"), true);
    o.MRUStyle = ini.ReadInteger(kOptions, QStringLiteral("MRUStyle"), 1);
    s.Unique = ini.ReadBool(kOptions, QStringLiteral("Unique"), true);
    s.LastDir = AddTrailingBackslash(ini.ReadString(kOptions, QStringLiteral("LastDir"),
                                                    GetShellFolder(QStringLiteral("Personal"))));
    const QString missing = QStringLiteral("\x01");
    const QString lastDoc = ini.ReadString(kOptions, QStringLiteral("LastDoc"), missing);
    s.HasLastDoc = lastDoc != missing;
    s.LastDoc = s.HasLastDoc ? lastDoc : defaultDocument;
    s.HotKeyAddNote = ini.ReadString(kOptions, QStringLiteral("HotKeyAddNote"), s.HotKeyAddNote);
    s.HotKeyAddFromClipboard = ini.ReadString(kOptions, QStringLiteral("HotKeyAddFromClipboard"),
                                              s.HotKeyAddFromClipboard);
    o.Conveniences = ReadConveniences(ini);
    return s;
}

void WriteAppSettings(const QString& configFile, const TAppSettings& s) {
    TBigIniFile ini(configFile);
    const rOptions& o = s.Options;
    ini.WriteColor(kOptions, QStringLiteral("DefaultForeColor"), o.DefaultForeColor);
    ini.WriteColor(kOptions, QStringLiteral("DefaultBackColor"), o.DefaultBackColor);
    ini.WriteString(kOptions, QStringLiteral("FontName"), o.FontName);
    ini.WriteBool(kOptions, QStringLiteral("DoBackup"), o.DoBackup);
    ini.WriteBool(kOptions, QStringLiteral("DoNotifier"), o.DoNotifier);
    ini.WriteInteger(kOptions, QStringLiteral("MRUStyle"), o.MRUStyle);
    ini.WriteString(kOptions, QStringLiteral("LastDoc"), s.LastDoc);
    ini.WriteBool(kOptions, QStringLiteral("Unique"), s.Unique);
    ini.WriteString(kOptions, QStringLiteral("LastDir"), AddTrailingBackslash(s.LastDir));
    ini.WriteBool(kOptions, QStringLiteral("AutoClip"), o.AutoClip);
    ini.WriteString(kOptions, QStringLiteral("HotKeyAddNote"), s.HotKeyAddNote);
    ini.WriteString(kOptions, QStringLiteral("HotKeyAddFromClipboard"), s.HotKeyAddFromClipboard);
    WriteConveniences(ini, o.Conveniences);
    ini.UpdateFile();
}

// Changes memory only: the caller has to call UpdateFile. MRUStyle and AutoClip belong to the
// application and are not written to documents.
void WriteDocumentOptions(TBigIniFile& doc, const rOptions& o) {
    doc.WriteColor(kOptions, QStringLiteral("DefaultForeColor"), o.DefaultForeColor);
    doc.WriteColor(kOptions, QStringLiteral("DefaultBackColor"), o.DefaultBackColor);
    doc.WriteString(kOptions, QStringLiteral("FontName"), o.FontName);
    doc.WriteBool(kOptions, QStringLiteral("DoNotifier"), o.DoNotifier);
    doc.WriteBool(kOptions, QStringLiteral("DoBackup"), o.DoBackup);
}

// MRUStyle and AutoClip keep their initial 0 and false, so comparing this record with the
// application's by == can fail although the five document options agree.
rOptions ReadDocumentOptions(TBigIniFile& doc) {
    rOptions o;
    o.DefaultForeColor = ReadColorOr(doc, kOptions, QStringLiteral("DefaultForeColor"), clWhite);
    o.DefaultBackColor = ReadColorOr(doc, kOptions, QStringLiteral("DefaultBackColor"), clGray);
    o.FontName =
        doc.ReadString(kOptions, QStringLiteral("FontName"), QStringLiteral("Times New Roman"));
    o.DoNotifier = doc.ReadBool(kOptions, QStringLiteral("DoNotifier"), true);
    o.DoBackup = doc.ReadBool(kOptions, QStringLiteral("DoBackup"), true);
    return o;
}

// Expects a bare file name, since a path would yield its own first two characters. "notes" gives
// "no" with its case kept; "n" is too short and gives "Jw".
QString DefaultInitials(const QString& fileName) {
    return fileName.size() < 2 ? QStringLiteral("Jw") : fileName.left(2);
}

QString ReadDocumentInitials(TBigIniFile& doc, const QString& fileName) {
    return doc.ReadString(kOptions, QStringLiteral("Initials"), DefaultInitials(fileName));
}
