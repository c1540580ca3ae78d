// The counter-sale window ("Venda Balcão"): the code field with its commands and item forms, the
// quantity field for a held product, the product, item and total panels, the items grid over the
// sale's own item list, the customer and city searches, the price-table menu and the item cancel
// under the supervisor's password. The close, parking, open sales and cancelling of a sale; the
// cash-functions menu (register opening and closing, report, supply, withdrawal, expense, coupon
// reprint) and the card menu (reprint, premium redemption, cancel of a card transaction).
#pragma once

#include "core/Currency.h"
#include "devices/USat.h"
#include "sales/uVenda.h"
#include "shell/ui/UBaseForm.h"

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>

class ATEF;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class TBalancaACBr;
class TConexao;
class TConfigSATBlo;
class TEmissorNFe;
class TfrmCancelamentoCFe;
class TfrmFinalizaVendaBalcao;
class TfrmLancamentoCaixa;
class TfrmReimprimirCFe;
namespace FechamentoVendaBalcao {
class TEmissaoVendaBalcao;
}
class TItensVendaModel;
class TLancamentoItem;
class TProdutoDto;
class TlstAuxiliar;

// The window's panels: a panel with two colours, a vertical gradient between them and rounded
// corners (ellipses 20 x 20), each switched on by its own property.
class TPanelVenda : public QWidget
{
    Q_OBJECT
public:
    explicit TPanelVenda(QWidget *parent = nullptr);

    // Colours as stored numbers (blue, green and red bytes from the high one down).
    int Color1() const { return fColor1; }
    int Color2() const { return fColor2; }
    void SetColor1(int c);
    void SetColor2(int c);
    bool Gradiente() const { return fGradiente; }
    void SetGradiente(bool on);
    bool Arrendondar() const { return fArrendondar; }
    void SetArrendondar(bool on);
    // Clips the panel to its rounded shape when Arrendondar is on.
    void MakeRounded();

    // The colour of pixel row `i` of a panel `h` rows high: each channel is Color1's plus the
    // rounding up of i x (Color2's - Color1's) / h, kept to one byte.
    static QColor CorLinha(int color1, int color2, int i, int h);
    static QColor Cor(int c);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int fColor1 = 0;
    int fColor2 = 0;
    bool fGradiente = false;
    bool fArrendondar = false;
};

// One two-line panel per row: the item number large on the left, the product on the first line,
// quantity, unit price, surcharge, discount and total on the second; a cancelled row struck through.
class TItensVendaDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TItensVendaDelegate(QTableView *grade);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QTableView *m_grade;
};

class TfrmVendaBalcao : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmVendaBalcao(QWidget *parent = nullptr);
    ~TfrmVendaBalcao() override;

    // The sale being entered, owned by the window from now on; set right after creation.
    void SetVenda(TVenda *venda);
    TVenda *Venda() const { return fVenda.get(); }

    // What the openers set.
    bool AutoFechar = false;
    bool Delivery = false;
    int IdEntregador = 0;
    Currency PercentTaxa;
    Currency ValorTaxa;
    bool TaxaServico = false;
    TTipoComissao TipoComissao = TTipoComissao::Normal;

    TTipoEmissaoDocumento TipoEmissao = TTipoEmissaoDocumento::dNaoFiscal;
    bool bMFE = false;
    bool bVendaAberta = false;
    TConfigSATBlo *Configuracoes = nullptr;
    TBalancaACBr *BalancaACBr = nullptr;
    // The product held while the quantity field waits for its quantity.
    TProdutoDto *Produto() const { return fProduto.get(); }
    TItensVendaModel *ItensVenda() const { return fModelo; }

    // The search lists, shown modally unless a test answers them.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // Operations the other steps of the counter sale call.
    void LancarItem(const QString &texto);
    void AtualizarTotais();
    void AtualizarAviso();
    bool IniciarVenda();
    void LimparProduto();
    void BloquearCliente(bool bloquear);
    void ConfigurarEstoque();
    int TabelaPrecoSelecionada(int padrao) const;
    void EntradaManual();
    void NovaVenda();

    // Closing (F6), open sales (F4), parking (F11) and cancelling (F8) of a sale.
    void FinalizarVenda();
    void btnVendasClick();
    void btnGravarClick();
    void BtnCancelClick();
    // Cancels the sale in the window (stored or not); with `perguntar` the supervisor's password
    // and the question first. True when it was cancelled.
    bool CancelarVendaAtual(bool perguntar = false);
    // An NFC-e or CF-e issued earlier, chosen in the coupon-cancel list.
    void CancelarVendaAnterior();
    // A stored sale into the window: its items, customer and totals.
    void AbrirVenda(qint64 idVenda, bool SCHF, bool PagamentoParcial);
    // Marks the opener's service-ticket sale record finished once the sale is.
    void FinalizarRap();
    // Set by a service-ticket opener: marks its sale record "F" in memory.
    std::function<void()> MarcarRap;

    // How the close-sale dialog and the coupon-cancel list run: exec() unless a test answers them.
    static inline std::function<int(TfrmFinalizaVendaBalcao &)> ExecutarFechamento;
    static inline std::function<int(TfrmCancelamentoCFe &)> ExecutarCancelamento;
    // The emitter of NFC-e emission; by default the factory's.
    static inline std::function<TEmissorNFe *(TConexao &)> ObterEmissorNFCe;
    // The SAT or MF-e driver; by default the one the main window holds.
    static inline std::function<ISat()> ObterSat;

    // The cash-functions menu's entries, in its order.
    void AberturaCaixa();
    void FechamentoCaixa();
    void VisualizarCaixa();
    void Suprimento();
    void Sangria();
    void Despesa();
    void ReimprimirVenda();
    // The card menu's entries; their errors are swallowed (the card client shows its own screens).
    void ReimprimirTransacao();
    void ResgatePremio();
    void CancelarTransacao();
    // How the supply and expense dialogs and the reprint list run: exec() unless a test answers them.
    static inline std::function<int(TfrmLancamentoCaixa &)> ExecutarLancamento;
    static inline std::function<int(TfrmReimprimirCFe &)> ExecutarReimpressao;
    // The register controller's withdrawal form (another folder's screen), shown modally from the
    // menu with nothing to withdraw asked; set by the table of screens.
    static inline std::function<void(QWidget *pai)> AbrirSangria;

    // The handlers, also run by the keys.
    void edtLancamentoEnter();
    void edtQtdeEnter();
    void btnProdutosClick();
    void btnClientesClick();
    void btnCidadeClick();
    void BtnCacelaItemClick();
    void btnSairClick();
    void AbrirMenu(QPushButton *botao, QMenu *menu);

    QLineEdit *edtNome;
    QLineEdit *edtCpfCnpj;
    QLineEdit *edtCidade;
    QLineEdit *edtUF;
    QPushButton *btnCidade;
    QLineEdit *EdtBairro;
    QLineEdit *edtLogradouro;
    QLineEdit *edtNumero;
    QLabel *imgFundo;
    QLineEdit *edtLancamento;
    QLineEdit *edtQtde;
    QLabel *lbValorUn;
    QLabel *lbTotalItem;
    QLabel *lbProduto;
    QLabel *lblAviso;
    QTableView *grdItens;
    QLabel *LabelSubTotal;
    QLabel *lbTaxaServico;
    QLabel *LabelTaxaServico;
    QLabel *labelPgtoAntecipado;
    QLabel *LabelTotal;
    TPanelVenda *pnlSubTotal;
    TPanelVenda *pnlTaxa;
    TPanelVenda *pnlPgtoAntecipado;
    QPushButton *btnFinalizar;
    QPushButton *BtnCacelaItem;
    QPushButton *BtnCancel;
    QPushButton *btnClientes;
    QPushButton *btnProdutos;
    QPushButton *btnVendas;
    QPushButton *btnTabPreco;
    QPushButton *btnFuncoesADM;
    QPushButton *btnTEF;
    QPushButton *btnGravar;
    QPushButton *btnSair;
    QMenu *pTabelaPreco;
    QMenu *pFuncoesADM;
    QMenu *pTef;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void montar();
    void criar();
    void CarregarTabelasPreco();
    void criarMenus();
    void entradaMenu(QMenu *menu, const char *nome, const QString &texto, void (TfrmVendaBalcao::*acao)());
    // The supervisor's release (the discount password); a refusal is shown with its message.
    bool senhaSupervisor(const QString &texto);
    ATEF *tef() const;
    void acionar(QPushButton *b, void (TfrmVendaBalcao::*acao)());
    void mostrarProduto(const QString &nome, const Currency &valorUn, const Currency &total);
    bool tefLigado() const;
    bool verificarCaixa(bool exibir) const;
    TConexao &conexao() const;

    FechamentoVendaBalcao::TEmissaoVendaBalcao &emissao();
    TEmissorNFe *emissorNFCe();
    bool cancelarCupom(const QString &chave, const QString &mes);
    bool registrarCancelamento(const QString &chave);

    std::unique_ptr<TVenda> fVenda;
    std::unique_ptr<FechamentoVendaBalcao::TEmissaoVendaBalcao> fEmissao;
    // A CF-e the device cancelled whose database steps failed: a retry does not cancel it again.
    QString fCFeCancelado;
    TItensVendaModel *fModelo = nullptr;
    std::unique_ptr<TLancamentoItem> fLanc;
    std::unique_ptr<TProdutoDto> fProduto;
    QPointer<QWidget> fEdtFocusControl;
    QActionGroup *fTabelas = nullptr;
    TConexao *fConexao = nullptr;
};
