// The template editor both template screens share: the field list ("Campos") beside the text
// ("Texto"). The text remembers the caret's line and column when it loses the focus; a double
// click on a field puts its placeholder there. The remembered place does not follow the
// insertion, so a second field lands before the first.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

class TEditorMalaDireta : public QWidget
{
    Q_OBJECT
public:
    TEditorMalaDireta(const QStringList &campos, QWidget *parent = nullptr);

    QString Texto() const;
    // Sets the text without signalling a change by the user.
    void SetTexto(const QString &texto);
    // Puts the placeholder of `campo` at the remembered line and column.
    void InserirCampo(const QString &campo);
    int Linha() const { return m_linha; }
    int Coluna() const { return m_coluna; }

    QListWidget *lbCampos = nullptr;
    QPlainTextEdit *mmTexto = nullptr;

signals:
    // The text changed by typing or by an insertion.
    void TextoAlterado();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_linha = 0;
    int m_coluna = 0;
    bool m_definindo = false;
};
