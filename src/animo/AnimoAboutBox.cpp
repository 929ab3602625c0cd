/*
 * Builds the about window: a title, two lines of text and an OK button wired to accept, stacked in
 * a vertical layout that the dialog owns.
 */
#include "animo/AnimoAboutBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

AnimoAboutBox::AnimoAboutBox(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Animo"));
    auto *text = new QLabel(QStringLiteral("Animo3\nAnimated picture control"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}
