#pragma once

#include <QString>

// The program's numbered message texts. An unknown number gives an empty text.
QString LoadResString(int id);
