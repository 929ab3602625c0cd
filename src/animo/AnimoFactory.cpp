#include "AnimoFactory.h"

#include "Animo.h"

QWidget *AnimoFactory::CreateInstance(QWidget *parent)
{
    return new Animo(parent);
}
