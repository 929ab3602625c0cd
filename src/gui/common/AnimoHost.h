#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// Hosts one animated picture control, class "Animo3.Animo", on a window. The control's library is
// found through its class records in the key store and loaded late-bound; its members are called by
// name through the meta-object, so the program neither links nor includes the library.
class AnimoHost
{
public:
    // Creates the control as a child of parent, named "Animo". When the class is not registered or its
    // library fails, control() is null and errorString() says why.
    explicit AnimoHost(QWidget *parent);

    // The control to place on the window; its visibility is the control's Visible property.
    QWidget *control() const;

    // False when the picture cannot be shown (or there is no control); errorString() has the error.
    bool OpenGiffile(const QString &PathtoGiffile);
    void Show();

    QString errorString() const;

private:
    QPointer<QWidget> m_control;
    QString m_errorString;
};
