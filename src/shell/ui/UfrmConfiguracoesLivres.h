// The screen "Configurações" of the company's business settings: general, loyalty, NF-e
// certificate and emission, accounts, sales, service orders, stock, mail and the matrix
// printers. Every value is loaded when the screen is created and nothing is written until
// "Salvar": then the checks run, the settings table is written and committed in one go, the
// settings-file values follow, and the screen closes. "Cancelar" writes nothing.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TButtonEditEx;
class TComboBoxEx2;
class TConexao;
class TDBGridEx;
class TEditEx;
class TEditNumericEx;
class TRadioGroupEx;
class TTextEditBaseEx;
class TfrmConfiguracoesLivres_Impressoras;

class TfrmConfiguracoesLivres : public QWidget
{
    Q_OBJECT
public:
    // On the data module's shared connection (the child-window manager's way).
    explicit TfrmConfiguracoesLivres(QWidget *parent = nullptr);
    // On a given connection (not owned).
    explicit TfrmConfiguracoesLivres(TConexao &conexao, QWidget *parent = nullptr);
    ~TfrmConfiguracoesLivres() override;

    // The file and folder choosers of the page buttons; empty when cancelled. Tests replace them.
    static inline std::function<QString(QWidget *parent, const QString &titulo, const QString &filtro)> EscolherArquivo;
    static inline std::function<QString(QWidget *parent, const QString &titulo)> EscolherPasta;

    // "Salvar": false when a check refused or a write failed (the screen stays open with what
    // was typed, nothing of the settings table is kept).
    bool Salvar();
    // "Cancelar": closes without writing.
    void Cancelar();

    // The matrix-printer rows as they stand on screen (printer, then communication).
    QList<QPair<QString, QString>> ImpressorasNaTela() const;
    // Posts the printer row being edited, as leaving it would; false when it was refused.
    bool PostarImpressora();

    // Page buttons.
    void btnArqConfigUniNFeClick();
    void btnPastaSchemasClick();
    void btnCaminhoCertificadoClick();
    void btnNumeroSerieCertificadoClick();
    void btnCaminhoUniDANFEClick();
    void btnClienteVendaBalcaoClick();

    // The serial number of a certificate file (PEM, DER, or PKCS#12 opened with `senha`) as
    // upper-case hexadecimal; empty when the file is no readable certificate.
    static QString SerialDoCertificado(const QString &arquivo, const QString &senha);
    // The hours of the schedule combos: 07:00:00 to 22:00:00 in steps of 30 minutes.
    static QStringList HorasAgendamento();

    QTabWidget *pcConfiguracoes;
    QWidget *tsGeral, *tsNFe, *tsContas, *tsVendas, *tsOrdemServico, *tsEstoque, *tsEmail, *tsImpressorasMatriciais;
    QPushButton *btnCancelar, *btnSalvar;

    // Geral
    QCheckBox *cbAlterarPrecoCompra, *cbBloquearCpfCnpjRepetido, *cbNaoExigirCpfCnpj, *cbOtimizarListaProdutos,
        *cbControleDoCaixa, *cbBatimentoDoCaixa, *cbInformarMotivoDiferenca, *cbCartaoFidelidade;
    QGroupBox *gbCartaoFidelidade, *gbAgendamento;
    TEditNumericEx *edtPontosPorValorPago, *edtValidadePontos, *edtPontosPorValorDeVenda;
    TComboBoxEx2 *cbNatOpFidelidade, *cbCfopFidelidade;
    TEditEx *edtInfAdFisco;
    QComboBox *cbPrimeiroAgendamento, *cbUltimoAgendamento;
    // The postal-code lookup service of the person record.
    QGroupBox *gbConsultaCEP;
    TTextEditBaseEx *edtCepURL, *edtCepUsuario, *edtCepSenha;
    TEditNumericEx *edtCepTempoLimite;

    // NFe
    TButtonEditEx *edtArqConfigUniNFe, *edtPastaSchemas, *edtCaminhoCertificado, *edtNumeroSerieCertificado,
        *edtCaminhoUniDANFE;
    TComboBoxEx2 *cbTpEmissao;
    TEditEx *edtMotivoContingencia;
    QTabWidget *pcCertificado;
    QWidget *tsCertificadoA1, *tsCertificadoA3;
    TTextEditBaseEx *edtSenhaCertificado;
    QCheckBox *cbHttpIndy, *cbUsarUniDANFE;

    // Contas
    TEditNumericEx *edtDiasAntecipado, *edtDesconto, *edtDiasAddVencimento, *edtDiasAtrazo, *edtMulta, *edtJuros;
    QCheckBox *cbNovaParcela, *cbMultaJurosRelatorios;

    // Vendas
    TRadioGroupEx *rgTelaInicial, *rgMostrarPrecoCusto, *rgDesconto;
    TTextEditBaseEx *edtSenhaDesconto, *edtSenhaCliente;
    QSpinBox *edtMetaSemanal;
    TComboBoxEx2 *cbModoVenda, *cbEstoquePadraoVenda, *cbTabelaPrecoPadrao, *cbContaCaixaVenda, *cbContaCaixaFrete,
        *cbContaCaixaComissaoTerceiros, *cbContaCaixaEstorno, *cbContaCaixaSuprimento, *cbContaCaixaBatEntrada,
        *cbCaixaPadrao, *cbContaCaixaRT, *cbCaixaSuprimentoSangria, *cbContaCaixaSangria, *cbContaCaixaBatSaida,
        *cbTipoComissao, *cbContaCaixaTaxaCartao;
    TButtonEditEx *edtClienteVendaBalcao;
    QComboBox *cbBalanca;
    QCheckBox *cbHabilitarDadosVeiculo, *cbGerarEntrega, *cbGerarCarnePromissoria, *cbBloquearFinalizacao;
    QPlainTextEdit *mmObsAdicional;

    // Ordem de servico
    TComboBoxEx2 *cbOperadorOS, *cbStatusOS;

    // Estoque
    TComboBoxEx2 *cbEstoqueUSO, *cbEstoqueEnt, *cbEstoqueSaida;
    TEditEx *edtEspecie, *edtMarca;
    QPlainTextEdit *mmInfCplNFe;

    // Email
    TTextEditBaseEx *edtNomeRemetente, *edtEmailRemetente, *edtUsuarioEmail, *edtSenhaEmail, *edtServidorSMTP;
    TEditNumericEx *edtPortaEmail;

    // Impressoras Matriciais
    TDBGridEx *grdImpressoras;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montar();
    QWidget *montarGeral();
    QWidget *montarNFe();
    QWidget *montarContas();
    QWidget *montarVendas();
    QWidget *montarOrdemServico();
    QWidget *montarEstoque();
    QWidget *montarEmail();
    QWidget *montarImpressoras();

    void carregar();
    void carregarOrdemServico();
    void carregarCfops();
    void regraCaixa();
    void regraFidelidade();
    void regraUniDANFE();
    bool validarFidelidade();
    void gravarTabela();
    void gravarArquivo();
    void atualizarUniNFe();

    TConexao &m_conexao;
    TfrmConfiguracoesLivres_Impressoras *m_impressoras;
    bool m_emissorUniNFe = true;
    bool m_carregado = false;
};
