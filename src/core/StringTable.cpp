/*
 * Supplies the text for a numbered resource string, as FrmWait's label asks for id 2620.
 */
#include "StringTable.h"

QString LoadResString(int) { return {}; }
