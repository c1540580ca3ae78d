// What the small item dialogs of the consultation and hospitalisation records share: a modal
// dialog centred on the main window, each caption above its editor as one layout item that can be
// disabled or hidden whole, "Salvar" and "Cancelar" at the bottom right, keys seen before the
// focused control (Enter in a search box runs its search, Esc anywhere is "Cancelar"), and the
// search dialogs run through one hook that tests answer. The dialogs only change the data object
// they are given, and only when "Salvar" succeeds.
#pragma once

#include "clinic/Blo.SinaisVitais.h"
#include "core/Currency.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QVBoxLayout;
class TButtonEditEx;
class TConexao;
class TDataSet;
class TEditNumericEx;
class TlstAuxiliar;

class TfchConsultasDialogo : public QDialog
{
    Q_OBJECT
public:
    // The modal results: OK after a successful "Salvar", Cancel for every other way out.
    static constexpr int ResultadoOk = 1;
    static constexpr int ResultadoCancel = 2;

    // How the search dialogs are run: exec() unless a test answers them.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    TConexao *fConector = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    // Closing by Esc, by the window's frame or by "Cancelar" all give Cancel.
    void reject() override;

protected:
    TfchConsultasDialogo(QWidget *parent, const QString &caption);

    // A new row of layout items.
    QHBoxLayout *Linha();
    // The caption above the control, as the layout item aNome in row aLinha.
    QWidget *Item(QHBoxLayout *aLinha, const QString &aNome, const QString &aTitulo, QWidget *aControle);
    // The buttons row; then every control of the dialog has its keys seen by the dialog first.
    void Concluir();
    // The box's "..." button and Enter in the box run aBusca.
    void LigarBusca(TButtonEditEx *aEdit, const char *aHandler, std::function<void()> aBusca);
    // A numeric box that takes no value a 16-bit unsigned column could not hold.
    static void LimitarA16Bits(TEditNumericEx *aEdit);

    // Opens the search dialog maximised over aSql ("%%" marks where the typed text is bound),
    // hiding the columns aOcultar; when the user confirms a row, aEscolha reads it. True then.
    bool Pesquisar(const QString &aTitulo, const QStringList &aSql, const QStringList &aOcultar,
                   const std::function<void(TDataSet &)> &aEscolha);

    // The employees' search ("Lista auxiliar de Funcionários") behind a person box: a confirmed
    // row fills aEdit and, when given, aComissao with the person's sales commission. True then.
    bool PesquisarFuncionario(TButtonEditEx *aEdit, std::optional<Currency> *aComissao = nullptr);

    // Runs a handler so that no exception leaves it (shown as "<class>.<handler>").
    void Proteger(const char *aHandler, const std::function<void()> &aCorpo);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool TeclaVista(QObject *watched, QKeyEvent *event);

    QVBoxLayout *m_linhas = nullptr;
    QHash<QObject *, std::function<void()>> m_buscas;
};

// "[" + key + "] " + text, the form of the boxes of a pick.
QString ConsultasDialogo_Codificado(const QString &aCodigo, const QString &aTexto);
// The key of a coded box as a number: the text between its brackets, -1 when the text has no "]"
// and 0 when the key is no number.
qint64 ConsultasDialogo_Codigo(const QString &aTexto);

// The boxes of one set of vital signs: weight, temperature, heart rate, systolic, diastolic.
using TCaixasSinais = std::array<TEditNumericEx *, 5>;
// What the boxes hold as typed, before any of them becomes an amount.
BloSinaisVitais::TSinaisMedidos ConsultasDialogo_Sinais(const TCaixasSinais &aCaixas);
// The box of the sign a check refused.
TEditNumericEx *ConsultasDialogo_CaixaSinal(BloSinaisVitais::TSinal aSinal, const TCaixasSinais &aCaixas);

// The search over the active medicines (products of the kind Aplicação) with their unit, price,
// reference and group; "%%" marks where the typed text is bound.
QStringList ConsultasDialogo_SqlMedicamentos();

// The search dialog over aSql ("%%" marks where the typed text is bound), maximised and owned by
// aDono, hiding the columns aOcultar and run through aExecutar (exec() when empty, a test's answer
// otherwise); a confirmed row goes to aEscolha. True then.
bool ConsultasDialogo_Pesquisar(QWidget *aDono, TConexao &aConector,
                                const std::function<int(TlstAuxiliar &)> &aExecutar, const QString &aTitulo,
                                const QStringList &aSql, const QStringList &aOcultar,
                                const std::function<void(TDataSet &)> &aEscolha);
