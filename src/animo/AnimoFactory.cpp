/*
 * Creates each new Animo control that CreateInstance hands out.
 */
#include "animo/AnimoFactory.h"

#include "animo/Animo.h"

QWidget *AnimoFactory::CreateInstance(QWidget *parent)
{
    return new Animo(parent);
}
