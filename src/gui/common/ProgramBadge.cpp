/*
 * Stacks the artwork glyph, the version text and the company name, centred, in a column with no
 * margins, so the badge adds no spacing of its own inside the splash and loading windows.
 */
#include "gui/common/ProgramBadge.h"

#include "core/common/AppContext.h"
#include "core/common/VersionRecord.h"

#include <QLabel>
#include <QVBoxLayout>

ProgramBadge::ProgramBadge(QWidget *parent) : QWidget(parent)
{
    auto *image = new QLabel(QStringLiteral("\u260E"), this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setAlignment(Qt::AlignCenter);
    QFont artwork = image->font();
    // The glyph is drawn at four times the label's default point size.
    artwork.setPointSize(artwork.pointSize() * 4);
    image->setFont(artwork);

    auto *version = new QLabel(versionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    auto *company = new QLabel(AppContext::companyName(), this);
    company->setObjectName(QStringLiteral("lblCompany"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addWidget(company, 0, Qt::AlignHCenter);
}

QString ProgramBadge::versionText()
{
    // With major 3, minor 2 and revision 15 this gives "Version 3.2.15".
    return QStringLiteral("Version %1.%2.%3")
        .arg(VersionRecord::Major)
        .arg(VersionRecord::Minor)
        .arg(VersionRecord::Revision);
}
