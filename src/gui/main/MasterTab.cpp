/*
 * Builds the master settings page: three check boxes stacked at the top, each handing its new
 * state to the matching OptionSettings handler through onToggled.
 */
#include "gui/main/MasterTab.h"

#include "gui/main/FormControls.h"
#include "calls/engine/OptionSettings.h"

#include <QCheckBox>
#include <QVBoxLayout>

using FormControls::named;

MasterTab::MasterTab(OptionSettings &options, QWidget *parent) : QWidget(parent)
{
    TCP_log = named<QCheckBox>(QStringLiteral("TCP_log"), QStringLiteral("TCP/IP Log"));
    TCP_status = named<QCheckBox>(QStringLiteral("TCP_status"), QStringLiteral("Disable TCP/IP Status"));
    Open_Full = named<QCheckBox>(QStringLiteral("Open_Full"), QStringLiteral("Open to full screen"));
    // Nothing here checks the boxes. A setChecked made later by code reaches the options at once,
    // while a user's click arrives from the event loop.
    FormControls::onToggled(TCP_log, [&options](bool on) { options.TCP_log_Click(on); });
    FormControls::onToggled(TCP_status, [&options](bool on) { options.TCP_status_Click(on); });
    FormControls::onToggled(Open_Full, [&options](bool on) { options.Open_Full_Click(on); });
    auto *layout = new QVBoxLayout(this);
    for (QCheckBox *box : {TCP_log, TCP_status, Open_Full})
        layout->addWidget(box);
    layout->addStretch();
}
