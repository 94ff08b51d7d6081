#pragma once

#include "foundation/Form.h"

#include <QPushButton>

namespace zefra {

// Item `index` of a button array of the exchange windows ("name(index)", property Index), placed in
// twips; never the default button, so Enter in a combo does not press it.
inline QPushButton* gExchange_ArrayButton(QWidget* parent, const QString& name, int index, const QString& caption, int left,
                                          int top, int width, int height)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QStringLiteral("%1(%2)").arg(name).arg(index));
    button->setProperty("Index", index);
    button->setAutoDefault(false);
    FormCore::placeTwips(button, left, top, width, height);
    return button;
}

} // namespace zefra
