#pragma once

// A file-name edit with a browse button that opens the standard open dialog.

#include <QWidget>

class QLineEdit;
class QToolButton;

class TFileNameEdit : public QWidget {
    Q_OBJECT
public:
    explicit TFileNameEdit(QWidget* parent = nullptr);

    QString FileName() const;
    void SetFileName(const QString& name);

    QString DialogTitle;
    QString Filter;

    QLineEdit* Edit;
    QToolButton* BrowseButton;

signals:
    void FileNameChanged(const QString& name);

private:
    void Browse();
};
