#pragma once

// A file-name edit with a browse button that opens the standard open or save dialog.

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

class TFileNameEdit : public QWidget {
    Q_OBJECT
public:
    explicit TFileNameEdit(QWidget* parent = nullptr);

    QString FileName() const;
    void SetFileName(const QString& name);

    // Open: an existing file. Save: a file in an existing folder, which need not exist yet.
    enum class TMode { Open, Save };
    TMode Mode = TMode::Open;
    QString DialogTitle;
    QString Filter;
    // Save mode: the extension a name typed without one gets (without the dot), and whether
    // choosing a file that does not exist yet is confirmed first.
    QString DefaultSuffix;
    bool ConfirmCreate = false;
    // Runs with the file picked with the browse button before it becomes the file name; it
    // may change the name (an empty name clears the field).
    std::function<void(QString& name)> OnAcceptFileName;

    QLineEdit* Edit;
    QToolButton* BrowseButton;

signals:
    void FileNameChanged(const QString& name);

private:
    void Browse();
};
