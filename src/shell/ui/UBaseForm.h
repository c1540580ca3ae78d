// What every base screen (records, lists, master-detail, on datasets or on data objects) shares:
// a borderless child window of the main window, maximised when activated, Tahoma 13 px, keys
// seen before the focused control, Ctrl+Tab and Ctrl+Shift+Tab swallowed while it exists, the
// rights object, the bottom button bar, the grid's habits and print, and release on close.
#pragma once

#include "core/ui/UMDI.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QTableView;
class TDBEditEx;
class TDataSet;
class QVBoxLayout;
class TConexao;
class TReport;
class TUCControls;
class TUnidadeTrabalho;

// A screen class as a value: what a list opens for Add and Edit, or a report screen. Opened
// through the child-window manager, so at most one screen of the class is open.
struct TFormClass
{
    QString ClassName;
    std::function<QWidget *()> Create;

    template <class T> static TFormClass Of()
    {
        return {NomeClasse(T::staticMetaObject), [] { return static_cast<QWidget *>(new T); }};
    }
    explicit operator bool() const { return bool(Create); }
    // Opens it through MDI and brings it to the front; the new (or already open) screen,
    // nullptr when none opened.
    QWidget *Abrir() const;
};

// The shared connection of the data module (null before it exists).
TConexao *ConexaoCompartilhada();
// Whether something is connected to a button's clicked signal (a handler of the descendant).
bool TemHandler(const QPushButton *button);

// The guard of every handler a signal or an event reaches (the bases', the main menu's, the
// settings screens'): runs `body`; an error in it is shown as "<class of owner>.<handler>",
// a carriage return and the message, in the error box, so that nothing leaves the slot. A
// silent stop (EAbort) shows nothing.
void GuardHandler(const QObject *owner, const char *handler, const std::function<void()> &body);
// The guard of a key's handler: the operator reads the message alone, in the error box titled
// with the screen's caption ("Erro" when it has none); "<class of owner>.<handler>" and the
// message go to the error log. False when the handler did not end (a silent stop included).
bool GuardTecla(const QWidget *owner, const char *handler, const std::function<void()> &body);
// A slot under GuardHandler, for connect(): Protegido(this, "BtnOkClick", [this] { ... }).
template <class F> auto Protegido(const QObject *owner, const char *handler, F body)
{
    return [owner, handler, body = std::move(body)] { GuardHandler(owner, handler, body); };
}
// Brings a screen (its child window) to the front.
void TrazerParaFrente(QWidget *tela);
// A record screen with typed changes is brought to the front and the operator asked whether they
// go: "A ficha <ficha> aberta tem alterações não salvas." (ficha: "do pet", "de exame"...). True
// when nothing was changed or the operator said yes.
bool PodeDescartarAlteracoes(QWidget *tela, bool alterada, const QString &ficha, const QString &titulo);
// The one item window of a record holds what is typed there until its OK: brought to the front,
// it is replaced only when the operator says so.
bool PodeDescartarItemAberto(QWidget *aberto, const QString &titulo);

class TBaseForm : public QWidget
{
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr);
    ~TBaseForm() override;

    // The rights object; made on the first show, named after the class without its "T"
    // ("TlstMarcas" is "lstMarcas" in the rights catalogue).
    TUCControls *UCControls() const { return m_uc; }
    // A button may act when it is enabled, not hidden and allowed by the rights object.
    bool PodeAgir(const QPushButton *button) const;
    // Closes the screen (its child window too); the close handlers run once.
    void Fechar();

    // Puts a control with its caption above it into the screen's field area, four to a row
    // (`span` columns wide); the control's objectName stays as the screen gave it.
    void AddCampo(const QString &caption, QWidget *control, int span = 1);

protected:
    // The buttons of each kind of screen, right-aligned in this order.
    enum class TBarra {
        Ficha,         // Imprimir, Salvar, Cancelar
        FichaDto,      // Salvar, Cancelar
        Lista,         // Imprimir, Buscar, Adicionar, Apagar, Editar, Sair
        MestreDetalhe, // Imprimir, Buscar, Adicionar, Apagar, Editar, Salvar, Cancelar
    };
    // Builds the bottom bar (40 high, buttons 90 x 29) with its buttons under `content`.
    void MontarTela(QWidget *content, TBarra barra);
    // The bold "Registro Nº" (or another caption) above a read-only record-number edit.
    TDBEditEx *CriarNumReg(QWidget *parent, const QString &caption);
    // A data-aware edit bound to a field of `query`, added to the field area.
    TDBEditEx *AddDBEditDe(TDataSet *query, const QString &name, const QString &caption, const QString &field,
                           int span);

    // Presses a button as the keys do: clicks it when it may act (Salvar takes the focus first,
    // so the edit being left writes its value), or runs the action defined for it.
    void Pressionar(QPushButton *button);
    // What pressing the button does instead of a click (a handler that says why it cannot act).
    void DefinirAcao(QPushButton *button, std::function<void()> acao);
    // The keys of lists and master-detail screens: Esc Cancelar (Sair where there is none),
    // Enter Salvar when `enterSalva`, Insert Adicionar, Delete Apagar (only on `grade`), F2
    // Editar, F3 Buscar.
    bool TeclaDeLista(QKeyEvent *event, QWidget *focused, const QWidget *grade, bool enterSalva);

    // Keys seen before the focused control (`focused` is null when no control has the focus).
    // True when the key was used. Each key is offered once, however many filters it passes
    // through; one whose handler fails counts as used (it is shown by GuardTecla).
    virtual bool FormKeyDown(QKeyEvent *event, QWidget *focused)
    {
        Q_UNUSED(event);
        Q_UNUSED(focused);
        return false;
    }
    // Runs once before the first show, after the descendant's constructor.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    // Runs once when the screen closes, before it is released through MDI.
    virtual void FormClose() {}
    // The screen's activation work (reloads, totals, timers). A child window of the main
    // window's area gets no window activation of its own, so the base runs this whenever the
    // screen's child window becomes the active one: opened, brought back from another child
    // window, or the main window given the focus again; once per activation. An error it raises
    // is shown once (until an activation succeeds again) and the screen stays open.
    virtual void FormActivate() {}

    // Runs `body`; an error in it is shown as "<class>.<handler>\r<message>" in the error box.
    void Guard(const char *handler, const std::function<void()> &body) { GuardHandler(this, handler, body); }

    // Whether the focused control is of one of these classes (the inner edit of a combo box
    // counts as the combo box).
    static bool FocoEm(const QWidget *focused, std::initializer_list<const char *> classNames);
    // The multi-line text controls: Enter there is a new line, never a save.
    static bool FocoEmMemo(const QWidget *focused);
    // A composite editor (a date or number box) or its inner edit, which keep their own Enter.
    static bool FocoEmEditorComposto(const QWidget *focused);
    // The first control that takes the focus by Tab.
    void FocarPrimeiroControle();

    // Read-only grid of whole rows, zebra in the tooltip colour, columns hidden from the header's menu.
    static void PrepararGrade(QTableView *grid);
    // A banded report of the grid's visible columns as it shows them, titled with the caption.
    static std::unique_ptr<TReport> RelatorioDaGrade(const QTableView &grid, const QString &titulo);
    void ImprimirGrade(const QTableView &grid);

    // The one way every base writes (a save, a delete): a unit of work of the screen on the shared
    // transaction (core/UUnidadeTrabalho.h), `postar`, and the commit when `confirmar`. When
    // anything fails (the post refused, the commit refused, the link lost) what was written since
    // the unit began is undone and `desfazer` puts the screen's row or object back as it was
    // before: pending, with what was typed, so that Salvar can be pressed again. Another screen's
    // pending work stays. Without `confirmar` the work is kept as the screen's pending work (its
    // own savepoint stays open) until a later save of the screen commits it or the screen closes
    // without one, which undoes it. The commit reaches the server only when no other screen has
    // work pending; until then the saved work waits with that screen's.
    // `postar` reports its own refusals (returning false); an error it raises is raised again
    // after the undo; a failure of the mark or of the commit is shown here. True when written.
    bool ExecutarGravacao(TConexao *conexao, const std::function<bool()> &postar, const std::function<void()> &desfazer,
                          bool confirmar = true);
    // ExecutarGravacao of a dataset's row through ValidateAndPost, undone back to its pending row.
    bool GravarDataSet(TDataSet &query, bool confirmar = true);
    // Commits the screen's work (ExecutarGravacao with nothing to post); false after the message.
    bool Confirmar(TConexao *conexao);
    // Whether the screen holds work kept without a commit.
    bool TemPendencia() const;

    // A write the screen runs step by step: InicioGravacao opens its unit (raises when it cannot),
    // DesfazGravacao undoes what followed, FimGravacao keeps it without a commit; Confirmar
    // commits it with the rest of the screen's work.
    void InicioGravacao(TConexao *conexao);
    void FimGravacao(TConexao *conexao);
    void DesfazGravacao(TConexao *conexao);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // The field area AddCampo fills (made by the base that has one).
    QWidget *CriarAreaCampos(QWidget *parent);

    QVBoxLayout *m_layout = nullptr;
    QWidget *lcBotoes = nullptr;
    // The bar's buttons (null where the kind of screen has none).
    QPushButton *BtnPrint = nullptr;
    QPushButton *BtnLocalizar = nullptr;
    QPushButton *BtnAdd = nullptr;
    QPushButton *BtnDelete = nullptr;
    QPushButton *BtnEdit = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

private:
    class TFiltroAplicacao;

    QPushButton *AddButton(const QString &name, const QString &caption, const QString &hint);
    // Runs FormActivate when the screen's child window is the active one and has not been
    // since it last stopped being so.
    void VerificarAtivacao();
    QHBoxLayout *m_barra = nullptr;
    QHash<const QPushButton *, std::function<void()>> m_acoes;
    QGridLayout *m_campos = nullptr;
    int m_proximoCampo = 0;
    TUCControls *m_uc = nullptr;
    // The screen's work kept without a commit, and the step-by-step write in progress.
    std::unique_ptr<TUnidadeTrabalho> m_pendente;
    std::unique_ptr<TUnidadeTrabalho> m_gravacao;
    bool m_criado = false;
    bool m_fechado = false;
    // The screen's filter of the whole program's events, and whether the current eventFilter
    // call came through it: keys are judged there only, never again where the screen also
    // filters a control of its own.
    TFiltroAplicacao *m_filtroAplicacao = nullptr;
    bool m_chamadaDaAplicacao = false;
    // The activation: whether its work ran for the current one, whether it is running, and the
    // last failure shown (not shown again while it repeats).
    bool m_ativa = false;
    bool m_ativando = false;
    QString m_falhaAtivacao;
};
