// A note's stamps read the same wherever a version of it was written: the merge of two
// versions edited under different regions and time zones keeps the id for the later edit,
// whatever locale it runs in and whichever side is the document's.

#include "document/Merge.h"
#include "document/NoteRecord.h"
#include "document/RegionalFormats.h"
#include "storage/uBigIni.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace {

const QString Id = QStringLiteral("{5A1E0D2C-7B3F-4E61-9C08-D4F2A6B1C3E5}");
const char* const Paris = "CET-1CEST,M3.5.0,M10.5.0/3";
const char* const Tokyo = "JST-9";

void setZone(const char* rule) {
    qputenv("TZ", rule);
    tzset();
}

// One machine's version of the note: its locale, its time zone, the wall clock of the edit,
// and whether it wrote the ISO keys (an older Jotwell did not).
struct TVersion {
    QString Locale;
    const char* Zone = Paris;
    QDateTime At; // the wall clock there
    bool Iso = true;
};

} // namespace

Q_DECLARE_METATYPE(TVersion)

class TestStamps : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    // The document a machine wrote with its version of the note.
    QString write(const TVersion& v, const QString& body) {
        const QString path = m_dir.filePath(QStringLiteral("v%1.Jotwell").arg(++m_files));
        QLocale::setDefault(QLocale(v.Locale));
        setZone(v.Zone);
        TBigIniFile doc(path);
        NoteRecord note;
        note.NoteId = Id;
        note.Title = QStringLiteral("Dentist");
        note.Note = {body};
        note.Created = QDateTime(QDate(2027, 1, 2), QTime(8, 0));
        note.Modified = QDateTime(v.At.date(), v.At.time()); // local time in this zone
        StoreNote(doc, note, TStoreMode::Add);
        if (!v.Iso) {
            doc.DeleteKey(Id, QStringLiteral("CreatedISO"));
            doc.DeleteKey(Id, QStringLiteral("ModifiedISO"));
            doc.UpdateFile();
        }
        return path;
    }

    static QStringList modifiedKeys(TBigIniFile& doc, const QString& id) {
        QStringList texts;
        for (const char* key : {"ModifiedDate", "ModifiedTime", "ModifiedISO"})
            texts << doc.ReadString(id, QString::fromLatin1(key), QStringLiteral("<missing>"));
        return texts;
    }

private slots:
    void cleanup() {
        QLocale::setDefault(QLocale::c());
        setZone(Paris);
    }

    void mergeOrder_data() {
        QTest::addColumn<TVersion>("ours");
        QTest::addColumn<TVersion>("theirs");
        QTest::addColumn<QString>("mergeLocale");
        QTest::addColumn<bool>("oursKeepsTheId");

        const QDateTime deAt(QDate(2027, 1, 3), QTime(10, 0));    // 09:00 UTC
        const QDateTime jaAt(QDate(2027, 1, 4), QTime(9, 0));     // 00:00 UTC, a day later
        const QDateTime deLate(QDate(2027, 1, 4), QTime(8, 0));   // 07:00 UTC
        const QDateTime jaEarly(QDate(2027, 1, 4), QTime(15, 0)); // 06:00 UTC
        for (const char* merge : {"C", "en_US"}) {
            const QByteArray in = QByteArray(" under ") + merge;
            for (const bool iso : {true, false}) {
                const QByteArray keys = iso ? ", ISO keys" : ", regional texts only";
                const TVersion de{QStringLiteral("de_DE"), Paris, deAt, iso};
                const TVersion ja{QStringLiteral("ja_JP"), Tokyo, jaAt, iso};
                QTest::newRow((QByteArray() + "de_DE ours, ja_JP later" + keys + in).constData())
                    << de << ja << merge << false;
                QTest::newRow((QByteArray() + "ja_JP ours and later" + keys + in).constData())
                    << ja << de << merge << true;
            }
            // The wall clocks say Tokyo's edit is later; the offsets say it came first.
            const TVersion de{QStringLiteral("de_DE"), Paris, deLate, true};
            const TVersion ja{QStringLiteral("ja_JP"), Tokyo, jaEarly, true};
            QTest::newRow((QByteArray() + "de_DE ours, later by its offset" + in).constData())
                << de << ja << merge << true;
            QTest::newRow((QByteArray() + "ja_JP ours, earlier by its offset" + in).constData())
                << ja << de << merge << false;
            // en_GB's "03/04/2027" is the 3rd of April or the 4th of March: it is not guessed,
            // and a stamp that reads as no moment never wins over one that reads.
            const TVersion gb{QStringLiteral("en_GB"), Paris,
                              QDateTime(QDate(2027, 4, 3), QTime(10, 0)), false};
            const TVersion march{QStringLiteral("de_DE"), Paris,
                                 QDateTime(QDate(2027, 3, 1), QTime(10, 0)), true};
            QTest::newRow(
                (QByteArray() + "day or month ours: theirs keeps the id" + in).constData())
                << gb << march << merge << false;
            QTest::newRow(
                (QByteArray() + "day or month theirs: ours keeps the id" + in).constData())
                << march << gb << merge << true;
        }
    }
    void mergeOrder() {
        QFETCH(TVersion, ours);
        QFETCH(TVersion, theirs);
        QFETCH(QString, mergeLocale);
        QFETCH(bool, oursKeepsTheId);
        const QString oursPath = write(ours, QStringLiteral("typed here"));
        const QString theirsPath = write(theirs, QStringLiteral("typed there"));
        TBigIniFile theirsDoc(theirsPath);
        const QStringList later = modifiedKeys(theirsDoc, Id);

        QLocale::setDefault(QLocale(mergeLocale));
        setZone(Paris);
        TBigIniFile doc(oursPath);
        const QStringList oursKeys = modifiedKeys(doc, Id);
        const TMergeReport report = MergeDocument(doc, theirsDoc);
        QCOMPARE(report.Conflicts, 1);
        QStringList content;
        doc.ReadList(QStringLiteral("Content"), content, QString());
        QCOMPARE(content.size(), 2);
        QCOMPARE(content[0], Id);
        const QString conflict = content[1];
        const auto line = [&doc](const QString& id) {
            return doc.ReadString(id, QStringLiteral("NoteLine0"), QString());
        };
        QCOMPARE(line(Id),
                 oursKeepsTheId ? QStringLiteral("typed here") : QStringLiteral("typed there"));
        QCOMPARE(line(conflict),
                 oursKeepsTheId ? QStringLiteral("typed there") : QStringLiteral("typed here"));
        QCOMPARE(doc.ReadString(conflict, QStringLiteral("Title"), QString()),
                 QStringLiteral("(conflict) Dentist"));
        // Each version keeps the stamps it carried, the conflict copy too.
        QCOMPARE(modifiedKeys(doc, Id), oursKeepsTheId ? oursKeys : later);
        QCOMPARE(modifiedKeys(doc, conflict), oursKeepsTheId ? later : oursKeys);
    }
};

QTEST_GUILESS_MAIN(TestStamps)
#include "tst_stamps.moc"
