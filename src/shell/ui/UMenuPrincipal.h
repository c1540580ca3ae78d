// The main window's menu tree, its category buttons and the rules of its items: the rights of
// the logged-in operator, the opening modes set before a screen is created, the guards that
// keep related screens apart, and the small jobs some items do themselves (tokens, the SAT/MF-e
// device operations, the new-company screen, the price-check terminal file, the update check).
// Which screen an item opens is not known here: the table of screens binds it (app/UTelas).
#pragma once

#include "core/ui/MainMenuEx.h"
#include "core/uReturnCustom.h"
#include "shell/UVariaveisGlobais.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QMainWindow;
class QWidget;
class TCategoryButtonsEx;
class TConexao;
class TMenuItemEx;
class TUserControl;

// A file dialog as the menu asks for it; `filtro` in the form "Descrição|*.ext|...".
struct TDialogoArquivo
{
    bool salvar = false;
    QString titulo;
    QString pasta;
    QString arquivo;
    QString extensao;
    QString filtro;
};

class TMenuPrincipal : public QObject
{
    Q_OBJECT
public:
    // The host window (caption of the messages, closed by "Fechar"), its menu bar and its
    // category panel; none is owned.
    TMenuPrincipal(QMainWindow *host, TMainMenuEx *menu, TCategoryButtonsEx *botoes);
    ~TMenuPrincipal() override;

    // --- What the host provides ------------------------------------------------------------
    TConexao *Conexao = nullptr;         // the shared connection; DM1's when null
    TUserControl *UserControl = nullptr; // UserControlAtual() when null
    TMenuRights Direitos;                // when set, asked instead of the user control
    ISatMenu *Sat = nullptr;             // the SAT/MF-e driver, none while not configured
    QList<QIcon> Imagens;                // the window's image list, by the buttons' icon index
    int VersaoBD = 0;                    // the program's schema version; computed when 0
    // "Login / Logout": the host logs off and rebuilds (bound by the table of screens).
    std::function<void()> LoginLogout;
    // The price-check terminal file writer into a folder; "Gertec" stays disabled without it.
    std::function<TReturnBoolean(TConexao &conexao, const QString &pasta)> GravarTerminalGertec;
    // The file dialog, replaceable: the chosen file (empty on cancel).
    std::function<QString(const TDialogoArquivo &)> EscolherArquivo;

    // --- Building --------------------------------------------------------------------------
    // The whole menu tree, every item named, with its handler; every item disabled until the
    // rights are applied. Registers the catalogue of extra rights.
    void Montar();
    // Binds an item to the function that opens its screen. `classe` is the screen's class
    // (empty for a modal dialog): while one is open a press brings it to the front and
    // creates nothing. Raises for an item the menu does not have.
    void RegistrarTela(const QString &item, const QString &classe, std::function<void()> abrir);
    bool TemTela(const QString &item) const { return m_telas.contains(item); }
    // The items bound to a screen, and the class an item opens (empty for a modal dialog or a job).
    QStringList ItensComTela() const { return m_telas.keys(); }
    QString ClasseDaTela(const QString &item) const { return m_telas.value(item).classe; }

    // --- State after each login and logoff -------------------------------------------------
    // Enables each item the operator has the right to and that can run (a bound screen or a
    // job of its own); a failure to read the rights enables nothing.
    void AplicarDireitos();
    // Rebuilds the categories and their buttons from the enabled items; raises "CriaBotoes"
    // followed by the failure's message.
    void MontaBotao();
    // "Manutenção" and "Atualizar Sistema" enabled and "Serviços" shown, whatever the rights.
    void ControleMenu();
    // The three above in order; a failure of MontaBotao is shown in the message box.
    void Atualizar();

    // --- Lookup ----------------------------------------------------------------------------
    TMainMenuEx *Menu() const { return m_menu; }
    QMainWindow *Host() const { return m_host; }
    // The item (top-level menus included) of that objectName; nullptr when none.
    TMenuItemEx *Item(const QString &nome) const;
    // Every item below the top-level menus, depth first, in menu order.
    QList<TMenuItemEx *> Itens() const;
    // Runs an item's handler as its click does. Every door comes here (the menu, its keys, the
    // category buttons, the reminders and hooks of the table of screens): the operator's state
    // and rights are read again first, and an item he has no right to is refused.
    void Executar(const QString &item);
    // Whether the logged-in operator may run the item, by the same rules that enable it.
    bool Permitido(const QString &item) const;
    // The shared connection the items work on (Conexao, else DM1's); raises when there is none.
    TConexao &ConexaoAtual() const;

    // The extra rights on controls of other screens, registered with the user control.
    static void RegistrarDireitosExtras();

    // Names of the items that the table of screens and the host refer to.
    static constexpr const char *ItemAcesso = "Acesso1";
    static constexpr const char *ItemLoginLogout = "LoginLogout1";
    static constexpr const char *ItemCriacaoRapida = "CriacaoRapidadeProcessos1";
    static constexpr const char *ItemContasReceber = "ContasaReceber1";
    static constexpr const char *ItemVendaDireta = "VendaDireta1";
    static constexpr const char *ItemManutencaoProcessos = "ManutencaodeProcessos1";

private:
    struct TTela
    {
        QString classe;
        std::function<void()> abrir;
    };
    struct TAcao
    {
        std::function<void()> executar;
        std::function<bool()> disponivel; // whether the item can run at all
    };

    TUserControl *userControl() const;
    QString caption() const;
    QString escolherArquivo(const TDialogoArquivo &d) const;
    void acao(const QString &item, std::function<void()> executar, std::function<bool()> disponivel = {});
    bool disponivel(const QString &item) const;
    // Opens the item's screen; the screen when this press created it, nullptr otherwise.
    QWidget *abrir(const QString &item);
    bool aberta(const char *classe) const;
    // The child-window manager's gate: a screen of the table opened by another door than its item.
    bool podeAbrir(const QString &classe);
    // Reads the operator again; false when his session was ended (the host logs off).
    bool revalidar();
    bool guarda(const char *classe, const QString &mensagem) const;

    void montarAcoes();
    void contas(const QString &item, const QString &tipo);
    void relatorioContas(const QString &item, const QString &tipo, bool baixadas);
    void movimento(const QString &item, const char *classe, const QString &mensagem, const QString &tipo);
    void servicos(const QString &item, bool saida);
    void processos(const QString &item);
    void vendaBalcao();
    void token(bool cliente);
    void sat(const QString &prefixo, const std::function<void(ISatMenu &)> &operacao);
    void satPergunta(const QString &pergunta, const QString &prefixo, const std::function<void(ISatMenu &)> &op);
    QString respostaSat(ISatMenu &s) const;
    void statusOperacional();
    void atualizarSistema();
    void novaEmpresa();
    void gertec();

    // The host's own widgets; the host owns this object too, so they outlive it.
    QMainWindow *m_host;
    TMainMenuEx *m_menu;
    TCategoryButtonsEx *m_botoes;
    QHash<QString, TMenuItemEx *> m_itens;
    QHash<QString, TTela> m_telas;
    QHash<QString, TAcao> m_acoes;
    // The counter sale holds F8 and F11 while it is open.
    QPointer<QWidget> m_vendaBalcao;
    QHash<QString, QKeySequence> m_atalhosRetirados;
    // The item whose handler runs (its right checked already).
    QString m_executando;
    QPointer<TMenuPrincipal> m_porteiroAnterior;
};
