/*
 * Supplies the fixed list of prompt file names that the test panel offers to play. The list lives
 * in a header-only inline function, so every file that includes it shares one definition and no
 * separate source file is needed. Nothing here checks that a file exists; the list holds names
 * only.
 */
#pragma once

#include <QStringList>

// The prompt files that the test panel offers to play, in the PBX's own order.
namespace TestCallPrompts {

// Returns a new list on each call, so a caller may change its copy without affecting later calls.
inline QStringList names()
{
    // The order is kept exactly as written and is not plain character order. For example,
    // "digit1.wav" comes after "digit19.wav" and "cur_cents.wav" comes before "cur_cent.wav".
    // Sorting the list would therefore change the order the panel shows. A new name has to be
    // placed by the same rule as its neighbours, not by a plain sort.
    return QStringList{
        "accblocked.wav", "accept.wav", "activated.wav", "adminsysmsgmenu.wav", "attcntmenu.wav", "attdial.wav",
        "attextension.wav", "attinvext.wav", "attinvlogin.wav", "attringtone.wav", "attusername.wav", "attwelcome.wav",
        "authmessage.wav", "badconfig.wav", "beep.wav", "blockexists.wav", "blocksuccess.wav", "callbackdestination.wav",
        "callbackdestis.wav", "callbackdestsame.wav", "calleridis.wav", "callparkpickuplocal.wav",
        "callparkpickupremote.wav", "callqueuegreet.wav", "callqueuemsg.wav", "confirmnumber.wav", "cur_cents.wav",
        "cur_cent.wav", "cur_dollars.wav", "cur_dollar.wav", "CVS", "cybertone.wav", "deactivated.wav", "delack.wav",
        "destnumadd.wav", "destnum.wav", "digit0.wav", "digit1000.wav", "digit100.wav", "digit10.wav", "digit11.wav",
        "digit12.wav", "digit13.wav", "digit14.wav", "digit15.wav", "digit16.wav", "digit17.wav", "digit18.wav",
        "digit19.wav", "digit1.wav", "digit20.wav", "digit2.wav", "digit30.wav", "digit3.wav", "digit40.wav",
        "digit4.wav", "digit50.wav", "digit5.wav", "digit60.wav", "digit6.wav", "digit70.wav", "digit7.wav",
        "digit80.wav", "digit8.wav", "digit90.wav", "digit9.wav", "digito.wav", "empty.wav", "extension.wav",
        "fadinghope.wav", "faxattached.wav", "featunnow.wav", "fwdnotconf.wav", "greeting.wav", "grtrectone.wav",
        "h323username.wav", "holdmusic.wav", "hours.wav", "hour.wav", "inblacklist.wav", "inputnumber.wav", "ip.wav",
        "linebusy.wav", "lineinfo.wav", "linenumber.wav", "list.txt", "login.wav", "mailactionmenu.wav",
        "mailboxfull.wav", "mailnotify.wav", "mailseditmenu.wav", "mainmenu.wav", "memfull.wav", "messageaccept.wav",
        "messages.wav", "message.wav", "minutes.wav", "minute.wav", "month_apr.wav", "month_aug.wav", "month_dec.wav",
        "month_feb.wav", "month_jan.wav", "month_jul.wav", "month_jun.wav", "month_mar.wav", "month_may.wav",
        "month_nov.wav", "month_oct.wav", "month_sep.wav", "name.wav", "netfail.wav", "new.wav", "nofreecallpark.wav",
        "nomatch.wav", "nomore.wav", "nopickupcall.wav", "noselected.wav", "notifyoverflow.wav", "notsupported.wav",
        "no.wav", "outblacklist.wav", "outofoffice.wav", "prefixdatemodif.wav", "prefixdate.wav", "prefixtime.wav",
        "priority.wav", "pstnbusy.wav", "pstnfail.wav", "pubdiraccept.wav", "pubdirspell.wav", "recannounce.wav",
        "reminder.wav", "restoreack.wav", "retryauthmessage.wav", "ringbrick.wav", "saveack.wav", "saved.wav",
        "seconds.wav", "second.wav", "sipusername.wav", "startrectone.wav", "sysmsgeditmenu.wav", "sysmsgselectmenu.wav",
        "sysoverload.wav", "systemfail.wav", "tempunavail.wav", "timeam.wav", "timeover.wav", "timepm.wav", "today.wav",
        "togglefw.wav", "username.wav", "usernotfound.wav", "waitcaller.wav", "weekday_fri.wav", "weekday_mon.wav",
        "weekday_sat.wav", "weekday_sun.wav", "weekday_thu.wav", "weekday_tue.wav", "weekday_wed.wav", "welcome.wav",
        "yesterday.wav", "youhave.wav"};
}

} // namespace TestCallPrompts
