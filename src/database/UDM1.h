// The data module: the one database connection that the whole program shares, the start
// check that picks the company, connects and brings the schema up to date, the keep-alive that
// re-establishes a dropped connection, the SPED reminder, and the datasets the older screens
// share (posting through statements generated from the column catalogue).
#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QTimer;
class TConexao;
class TDataSet;
class TField;
enum class TDataAction;

// The database definition driver as the start check sees it: the program's schema version
// (the sum of the table versions of its model) and the migration that creates or alters the
// schema on a connection of its own.
class ISchemaStart
{
public:
    virtual ~ISchemaStart() = default;
    virtual int VersaoBDPrograma() const = 0;
    virtual void CriarBD() = 0;
};

// The update lock (table `block`) as the start check sees it.
class IUpdateLock
{
public:
    virtual ~IUpdateLock() = default;
    // Deletes the lock when this workstation holds it (an interrupted update here), committing.
    virtual void LiberaConexoes() = 0;
    // True when nobody or this workstation holds the lock; a failure to read it counts as true.
    virtual bool ChecaPermissaoConexao() = 0;
};

// The connection values that seed a new settings file: settings of the installation, read from
// KELMORA_DB_HOST, _PORT, _NAME, _USER, _PASSWORD (defaults localhost, 3306, kelmora, root and
// no password). KELMORA_DB_SOCKET is the Unix socket used when the host is "localhost".
struct TConexaoPadrao
{
    QString Host;
    int Port = 3306;
    QString Database;
    QString User;
    QString Password;
    QString Socket;
    static TConexaoPadrao FromEnvironment();
};

class TDM1 : public QObject
{
    Q_OBJECT
public:
    explicit TDM1(QObject *parent = nullptr);
    ~TDM1() override;

    TConexao *ZConnection;
    int PrimaryViolationCount = 0;
    QTimer *TimerReconect; // keep-alive, every 10 s from creation
    QTimer *TimerSPED;     // SPED reminder, every 30 min once armed

    // Seams of the start check: the database definition driver, the update lock, the company
    // choice and the cash-register controller. They start as "nothing to do" (no migration,
    // the lock always free), no choice (the start stops as if the choice were left; the
    // program's start installs the dialog, SelecionarEmpresa of database/ui) and no controller.
    std::function<std::unique_ptr<ISchemaStart>(TConexao &, bool sincronizar)> CriarDefinicaoBD;
    std::function<std::unique_ptr<IUpdateLock>(TConexao &)> CriarAtualizador;
    std::function<bool(QString &arquivo)> EscolherEmpresa;
    std::function<void(TConexao &)> ObterControleCaixa;

    // The start check; sets StartupOk. A failure has been shown once when it returns false.
    void ChkBanco();
    // The after-connect check: another workstation updating the database stops the program.
    void ZConnectionAfterConnect(TConexao &conexao);
    void TimerReconectTimer();
    void TimerSPEDTimer();
    static QString MensagemSPED();

    // Gives every shared dataset its generated insert, update and delete statements.
    void CriaUpdateSQL();

    // The shared handlers of the datasets.
    void AssignNewIdBeforePost(TDataSet &dataSet);
    void zqVeiculoTracaoBeforePost(TDataSet &dataSet);
    void ResetPrimaryViolation(TDataSet &dataSet);
    void PostError(TDataSet &dataSet, QString &message, TDataAction &action);
    static QString PostErrorFileName(const QDate &day);

    // Every shared dataset, in creation order.
    QList<TDataSet *> Datasets() const;

    TDataSet *zqMovimentacao = nullptr;
    TDataSet *zqItens = nullptr;
    TDataSet *zqEmpresa = nullptr;
    TDataSet *zqTipoPg = nullptr;
    TDataSet *zqContas = nullptr;
    TDataSet *zqPessoas = nullptr;
    TDataSet *zqCidades = nullptr;
    TDataSet *zqGrupoProdutos = nullptr;
    TDataSet *zqProdutos = nullptr;
    TDataSet *zqNatOp = nullptr;
    TDataSet *zqCFOPs = nullptr;
    TDataSet *zqAIDFs = nullptr;
    TDataSet *zqContasCaixa = nullptr;
    TDataSet *zqLivroCaixa = nullptr;
    TDataSet *zqBancos = nullptr;
    TDataSet *zqCheques = nullptr;
    TDataSet *zqPlanoVendas = nullptr;
    TDataSet *zqVendas = nullptr;
    TDataSet *zqItensVendas = nullptr;
    TDataSet *zqNcm = nullptr;
    TDataSet *zqClassificacao = nullptr;
    TDataSet *zqCaixas = nullptr;
    TDataSet *zqOperadorCaixa = nullptr;
    TDataSet *zqComposicao = nullptr;
    TDataSet *zqOrdemServico = nullptr;
    TDataSet *zqHistorico = nullptr;
    TDataSet *zqSolicitacao = nullptr;
    TDataSet *zqSolicitacaoItens = nullptr;
    TDataSet *zqSetores = nullptr;
    TDataSet *zqComissoes = nullptr;
    TDataSet *zqDiferenca = nullptr;
    TDataSet *zqRotas = nullptr;
    TDataSet *zqEntrega = nullptr;
    TDataSet *zqEntregaItens = nullptr;
    TDataSet *zqTabelaPrecos = nullptr;
    TDataSet *zqPrecos = nullptr;
    TDataSet *zqEstoque = nullptr;
    TDataSet *zqSetoresPorOperador = nullptr;
    TDataSet *zqDescriminacao = nullptr;
    TDataSet *zqNumSeries = nullptr;
    TDataSet *zqFornecedorProdutos = nullptr;
    TDataSet *zqCompras = nullptr;
    TDataSet *zqItensCompras = nullptr;
    TDataSet *zqNatReceita = nullptr;
    TDataSet *zqFaixaPreco = nullptr;
    TDataSet *zqServicos = nullptr;
    TDataSet *zqServicosItens = nullptr;
    TDataSet *zqConhecimentoTransporte = nullptr;
    TDataSet *zqNotasReferenciadas = nullptr;
    TDataSet *zqCnaes = nullptr;
    TDataSet *zqCps = nullptr;
    TDataSet *zqManifesto = nullptr;
    TDataSet *zqCidadeCarregamento = nullptr;
    TDataSet *zqPercuso = nullptr;
    TDataSet *zqLacres = nullptr;
    TDataSet *zqVeiculoTracao = nullptr;
    TDataSet *zqMotorista = nullptr;
    TDataSet *zqVeiculoReboque = nullptr;
    TDataSet *zqValesPed = nullptr;
    TDataSet *zqCidadeDescarregamento = nullptr;
    TDataSet *zqUnidTransp = nullptr;
    TDataSet *zqLacresUnidTransp = nullptr;
    TDataSet *zqProspeccao = nullptr;
    TDataSet *zqProcessos = nullptr;
    TDataSet *zqProcessosHistorico = nullptr;
    TDataSet *zqProcessosBase = nullptr;
    TDataSet *zqProcessosItens = nullptr;
    TDataSet *zqArquivos = nullptr;
    TDataSet *zqBancoHoras = nullptr;
    TDataSet *zqCentroCusto = nullptr;
    TDataSet *zqMalaDireta = nullptr;
    TDataSet *zqMaquinetaPOS = nullptr;
    TDataSet *zqTransferenciaLoja = nullptr;
    TDataSet *zqItensTransferenciaLoja = nullptr;
    TDataSet *zqCategorias = nullptr;
    TDataSet *zqProdutosBarras = nullptr;
    TDataSet *zqMarcas = nullptr;
    TDataSet *zqNFeMDF = nullptr;

    TDataSet *dsMovimentacao = nullptr;
    TDataSet *dsItens = nullptr;
    TDataSet *dsEmpresa = nullptr;
    TDataSet *dsTipoPg = nullptr;
    TDataSet *dsContas = nullptr;
    TDataSet *dsPessoas = nullptr;
    TDataSet *dsCidades = nullptr;
    TDataSet *dsGrupoProdutos = nullptr;
    TDataSet *dsProdutos = nullptr;
    TDataSet *dsNatOp = nullptr;
    TDataSet *dsCFOPs = nullptr;
    TDataSet *dsAIDFs = nullptr;
    TDataSet *dsContasCaixa = nullptr;
    TDataSet *dsLivroCaixa = nullptr;
    TDataSet *dsBancos = nullptr;
    TDataSet *dsCheques = nullptr;
    TDataSet *dsPlanoVendas = nullptr;
    TDataSet *dsVendas = nullptr;
    TDataSet *dsItensVendas = nullptr;
    TDataSet *dsNcm = nullptr;
    TDataSet *dsClassificacao = nullptr;
    TDataSet *dsCaixas = nullptr;
    TDataSet *dsOperadorCaixa = nullptr;
    TDataSet *dsComposicao = nullptr;
    TDataSet *dsOrdemServico = nullptr;
    TDataSet *dsHistorico = nullptr;
    TDataSet *dsSolicitacao = nullptr;
    TDataSet *dsSoliticitacaoItens = nullptr;
    TDataSet *dsSetores = nullptr;
    TDataSet *dsComissoes = nullptr;
    TDataSet *dsDiferenca = nullptr;
    TDataSet *dsRotas = nullptr;
    TDataSet *dsEntrega = nullptr;
    TDataSet *dsEntregaItens = nullptr;
    TDataSet *dsTabelaPrecos = nullptr;
    TDataSet *dsPrecos = nullptr;
    TDataSet *dsEstoque = nullptr;
    TDataSet *dsSetoresPorOperador = nullptr;
    TDataSet *dsDescriminacao = nullptr;
    TDataSet *dsNumSeries = nullptr;
    TDataSet *dsFornecedorProdutos = nullptr;
    TDataSet *dsCompras = nullptr;
    TDataSet *dsItensCompras = nullptr;
    TDataSet *dsNatReceita = nullptr;
    TDataSet *dsFaixaPreco = nullptr;
    TDataSet *dsServicos = nullptr;
    TDataSet *dsServicosItens = nullptr;
    TDataSet *dsConhecimentoTransporte = nullptr;
    TDataSet *dsNotasReferenciadas = nullptr;
    TDataSet *dsCnaes = nullptr;
    TDataSet *dsCps = nullptr;
    TDataSet *dsManifesto = nullptr;
    TDataSet *dsCidadeCarregamento = nullptr;
    TDataSet *dsPercuso = nullptr;
    TDataSet *dsLacres = nullptr;
    TDataSet *dsVeiculoTracao = nullptr;
    TDataSet *dsMotorista = nullptr;
    TDataSet *dsVeiculoReboque = nullptr;
    TDataSet *dsValesPed = nullptr;
    TDataSet *dsCidadeDescarregamento = nullptr;
    TDataSet *dsUnidTransp = nullptr;
    TDataSet *dsLacresUnidTransp = nullptr;
    TDataSet *dsProspeccao = nullptr;
    TDataSet *dsProcessos = nullptr;
    TDataSet *dsProcessosHistorico = nullptr;
    TDataSet *dsProcessosBase = nullptr;
    TDataSet *dsProcessosItens = nullptr;
    TDataSet *dsArquivos = nullptr;
    TDataSet *dsBancoHoras = nullptr;
    TDataSet *dsCentroCusto = nullptr;
    TDataSet *dsMalaDireta = nullptr;
    TDataSet *dsMaquinetaPOS = nullptr;
    TDataSet *dsTransferenciaLoja = nullptr;
    TDataSet *dsItensTransferenciaLoja = nullptr;
    TDataSet *dsCategorias = nullptr;
    TDataSet *dsProdutosBarras = nullptr;
    TDataSet *dsMarcas = nullptr;
    TDataSet *dsNFeMDF = nullptr;

private:
    void CriaDatasets();
    void CalculaCampos();
    void LembraSessao();

    // What the keep-alive saw of the session at its last good ping, re-applied after a reconnect.
    QVariant m_idUser;
    QVariant m_user;
    bool m_trabalhoPendente = false;
};

// Program-wide values written by the start check.
extern TDM1 *DM1;
extern bool StartupOk;
extern int IdCaixaAtual;
