// The main window: the frame of every child window, with the menu bar, the category buttons,
// the status bar, the login through the user control, the timers (start work, login watch,
// pending processes, replication monitor) and the rules for closing the program.
#pragma once

#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class QMdiArea;
class QTimer;
class TCategoryButtonsEx;
class TConexao;
class TDM1;
class TMainMenuEx;
class TMenuPrincipal;
class TUserControl;
class ISatAtual;
class ITefAtual;

// Status panel 2: the synchronisation state, painted by the main window.
class TPainelStatus : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    std::function<void(QPainter &, const QRect &)> OnDrawPanel;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TfrmPrincipal : public QMainWindow
{
    Q_OBJECT
public:
    // The creation work: the company record into Empresa, the first-run settings and the
    // tax-burden table. `dm` is the data module after a good start check.
    explicit TfrmPrincipal(TDM1 &dm, QWidget *parent = nullptr);
    ~TfrmPrincipal() override;

    // Rebuilds the category buttons from the enabled menu items; the menu state by the rights.
    void MontaBotao();
    void ControleMenu();

    // Binds the menu items to their screens; set by the program (the table of every screen)
    // before the window is created, and by tests.
    static inline std::function<void(TMenuPrincipal &)> RegistrarTelas;

    // The person an operator is: the first link of the operator to a sector, as the operators'
    // table access reads it (bound by the table of screens; without it no person is read).
    struct TPessoaOperador
    {
        bool HasError = true;
        QString Mensage;
        bool Encontrado = false; // the operator has a link
        int IdPessoa = 0;
        QString RazaoSocial;
    };
    static inline std::function<TPessoaOperador(TConexao &conexao, int idOperador)> LerPessoaOperador;

    TMainMenuEx *MainMenu() const { return m_menu; }
    TMenuPrincipal *MenuPrincipal() const { return m_menuPrincipal; }
    TCategoryButtonsEx *CategoryButtonsEx() const { return m_categorias; }
    QMdiArea *MdiArea() const { return m_mdi; }
    // 0: company, 1: operator, 2: synchronisation state (the text it paints).
    QLabel *StatusPanel(int indice) const;
    TUserControl *UserControl1() const { return m_uc.get(); }
    TDM1 &DataModule() const { return m_dm; }

    // Menu "Login / Logout": closes the open screens (each through its own close; one that
    // refuses keeps the operator logged in), logs off and shows the login window again.
    void LoginLogout1Click();

    // The handlers of the timers, run by them; public so that a run can be driven step by step.
    void TimerInicioTimer();
    void Timer1Timer();
    void TimerProcessosPendentesTimer();
    void TimerChkSincronizacaoTimer();
    void Email();

    QTimer *TimerInicio;
    QTimer *Timer1;
    QTimer *TimerProcessosPendentes;
    QTimer *TimerChkSincronizacao;

    // Pending journal rows shown in status panel 2 (0 shows nothing).
    int RegistrosPendentes() const { return nRegistrosPendentes; }
    // True once the first login of the run has completed.
    bool LoginConcluido() const { return m_loginConcluido; }

    // The clock of the replication monitor and the SPED reminder: the database server's
    // clock, which also stamps the journal rows.
    std::function<QDateTime()> Agora;
    // The program-update check in its automatic mode (TAtualizador::Execute by default).
    std::function<void()> VerificarAtualizacao;
    // The process maintenance screen: whether it is open and how to open it (the menu item
    // "Manutenção de Processos"); without an opener the question is not asked.
    std::function<void()> AbrirManutencaoProcessos;
    // The sale-order screen in direct-sale mode (the menu item "Venda Direta"); by default the
    // menu's item of that caption, when there is one.
    std::function<void()> AbrirVendaDireta;
    // The day's manual backup window shown modally at close (TfrmBackup by default).
    std::function<void()> MostrarBackup;

    // The child windows open now (a released one awaiting deletion does not count).
    QList<QWidget *> TelasAbertas() const;
    // Colour of panel 2 while the journal is stalled (0x4F4FFF as blue, green, red).
    static QColor CorSincronizacaoParada() { return QColor(255, 79, 79); }

protected:
    void showEvent(QShowEvent *event) override;   // FormShow
    void closeEvent(QCloseEvent *event) override; // FormCloseQuery and FormClose

private:
    void CarregarEmpresa();
    void AtualizarIBPTax();
    void AbrirLogin();
    // "Cadastro da Empresa", opened after the login while the company has no valid CNPJ.
    void AbrirCadastroEmpresa();
    void LoginEncerrado();
    void OperadorPessoa();
    void LembreteSPED();
    void StatusBar1DrawPanel(QPainter &painter, const QRect &rect);
    bool FormCloseQuery();
    void FormClose();

    TDM1 &m_dm;
    std::unique_ptr<TUserControl> m_uc;
    std::unique_ptr<ISatAtual> m_sat;
    std::unique_ptr<ITefAtual> m_tef;
    TMainMenuEx *m_menu;
    QWidget *m_painelBotoes;
    TCategoryButtonsEx *m_categorias = nullptr;
    TMenuPrincipal *m_menuPrincipal = nullptr;
    QMdiArea *m_mdi;
    QLabel *m_panel0;
    QLabel *m_panel1;
    TPainelStatus *m_panel2;

    int nRegistrosPendentes = 0;
    bool bMsgAtiva = false;
    bool m_mostrado = false;
    bool m_loginConcluido = false;
    bool m_telaInicialPendente = false;
    bool m_encerrarSemPergunta = false;
};

// The main window of the run (frmPrincipal), null before it is created and after it is gone.
extern TfrmPrincipal *frmPrincipal;
