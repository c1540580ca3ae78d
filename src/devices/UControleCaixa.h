// The workstation's cash-register controller: one per process, over the shared connection. It
// opens, checks and closes the operators' register sessions (`entrada_operadores`), tells how
// much money a register holds in its open session, posts withdrawals, supplies and expenses to
// the cash book, builds the session report and prints the receipts of all of these.
// The screens it opens (the cash count, the withdrawal form, the report preview) live in units
// of their own and are reached through TTelasCaixa, so this unit needs no widgets.
#pragma once

#include "core/Currency.h"
#include "core/uReturnCustom.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AMiniImpressora;
class TConexao;
class TConsultaPreparada;
class TDataSet;

enum class TSuprimentoSangria { ssSuprimento, ssSangria };
// The sales the session report covers; every caller asks for all of them.
enum class TSistemaOrigem { soTodos };

// The modal result with which the withdrawal form says that everything was withdrawn.
constexpr int mrSangriaTotal = 14;
// ... and that a part was withdrawn (the dialog's OK).
constexpr int mrSangriaParcial = 1;

// One payment type of the blind cash count: what the system expects (never shown), what the
// operator counted (empty until typed) and the reason of a difference.
struct TLinhaBatimento
{
    QString codTipopg;
    QString descricao;
    Currency ValorSistema;
    std::optional<Currency> ValorInformado;
    QString motivo;

    // 0 equal, 1 shortage (expected above counted), 2 surplus (expected below counted). A row
    // not typed yet compares as counted 0.
    int batimento() const;
};
using TBatimentoCaixa = std::vector<TLinhaBatimento>;
// The longest reason of a count row: the cash book keeps 100 characters of history, after the
// prefix "Batimento Caixa: ".
constexpr int TamanhoMotivoBatimento = 100 - 17;

// The screens the controller opens. The screen units install them (RegistrarTelasCaixa); while
// one is missing the operation that needs it fails with a message.
struct TTelasCaixa
{
    // Shows the count form over the rows, modally; true when it ended with OK.
    std::function<bool(TBatimentoCaixa &linhas)> Batimento;
    // Shows the withdrawal form for register `caixa` in closing mode with its total set; its modal result.
    std::function<int(int caixa, Currency valorTotal)> SangriaFechamento;
    // Shows the session report text in the preview window, modally.
    std::function<void(const QStringList &linhas)> Visualizar;
};

// One line of the session report with the style the receipt printer gives it.
struct TLinhaRelatorioCaixa
{
    enum TEstilo { Normal, Titulo, Secao, Total };
    QString Texto;
    TEstilo Estilo = Normal;
};

class TControleCaixa
{
public:
    // Receipt layout (48 columns) or page layout (70 columns). A member, since the card-payment
    // clients have a print type of the same name.
    enum class TTipoImpressao { tiMiniImpressora, tiA4 };

    // The one instance, created over the connection on the first call; later calls return it
    // unchanged. Without a connection for the first call it raises
    // "TControleCaixa.GetInstance: TControleCaixa.PrivateCreate: Informe o conector para o controle do caixa".
    static TControleCaixa *GetInstance(TConexao *conexao = nullptr);
    // Frees the instance (the end of the run, and tests).
    static void DeleteInstance();
    static bool Exists();

    virtual ~TControleCaixa();
    TControleCaixa(const TControleCaixa &) = delete;
    TControleCaixa &operator=(const TControleCaixa &) = delete;

    TConexao *Conexao() const { return FConexao; }

    // The screens of the controller (process-wide).
    static TTelasCaixa &Telas();

    // The workstation's clock, to the second; every moment the controller writes comes from it.
    // Tests fix it through Relogio.
    virtual QDateTime GetDataHora();
    std::function<QDateTime()> Relogio;

    // Sessions.
    bool AbrirCaixa(int Caixa, int Operador, bool Imprimir);
    bool FecharCaixa(int Caixa, int Operador, bool Imprimir, TSistemaOrigem SistemaOrigem = TSistemaOrigem::soTodos);
    bool VerificarCaixa(int Caixa, int Operador, bool ExibirMsg);
    // The check an entry into the register makes inside its own writing transaction, after every
    // question to the user: the register's row is locked (the opening and the closing lock it
    // too, so a closing waits for the entry or the entry sees it closed) and its last session read
    // again. Empty when the register takes entries (or register control is off); else the refusal
    // to show, the closed-register message, once the caller has undone its work.
    QString RecusaCaixaTravado(int Caixa);
    // RecusaCaixaTravado for each register, locked in ascending order; the first refusal.
    QString RecusaCaixasTravados(QList<int> Caixas);
    // Shows a refusal of RecusaCaixaTravado the way the register checks show theirs.
    static void MostrarRecusaCaixa(const QString &recusa);
    TReturnString GetNomeCaixa(int Caixa);
    TReturnInteger GetIdEntradaOperador(int Caixa);
    // The open session's opening moment; the zero date when the register is closed (after the message).
    QDateTime RetornaDtAbertura(int Caixa);
    int GetQtdeCaixaAberto(int Operador);
    bool GetVendaEmAberto();
    // The money of register CaixaOrigem's open session for one payment type, or for all when
    // FormaPG is empty.
    Currency LimiteSangriaDespesa(const QString &FormaPG, int CaixaOrigem);
    void VerificarNFCePendentes(int Caixa, const QDateTime &DtAbertura, const QDateTime &DtFechamento);

    // Postings to the cash book through the data module's shared dataset; none commits. Each
    // refuses (false, after the closed-register message) when the workstation's register was
    // closed meanwhile (RecusaCaixaTravado); the caller undoes its unit.
    bool LancaSuprimentoSangria(TSuprimentoSangria Tipo, const QString &FormaPG, Currency Valor, int CaixaOrigem,
                                int CaixaDestino, int Operador, const QString &Login, const QString &DescricaoPG);
    // One pair of rows (origin debit, destination credit); the moment they carry.
    QDateTime LancaTransferencia(const QString &FormaPG, Currency Valor, int CaixaOrigem, int CaixaDestino,
                                 int Operador);
    bool LancaDespesa(const QString &ContasCaixa, const QString &FormaPG, Currency Valor, const QString &Descricao,
                      int CaixaOrigem, int Operador, const QString &Login, const QString &DescricaoPG);

    // The session report.
    QStringList ImprimirCaixa(int IdEntrada, TSistemaOrigem SistemaOrigem, TTipoImpressao TipoImpressao);
    // The same lines with their receipt styles; `fechamento` gives the closing receipt's title,
    // section and total styles.
    std::vector<TLinhaRelatorioCaixa> LinhasCaixa(int IdEntrada, int largura, bool fechamento);
    void ExibirPrevia(int Caixa, TSistemaOrigem SistemaOrigem = TSistemaOrigem::soTodos);

    // Receipts; nothing is printed when the workstation has no receipt printer.
    virtual void ImprimirAbertura(int Caixa);
    virtual void ImprimirFechamento(int Caixa, TSistemaOrigem SistemaOrigem);
    virtual void ImprimirSuprimentoSangria(TSuprimentoSangria Tipo, int CaixaOrigem, int CaixaDestino, int Operador,
                                           const QString &Login, const QString &DescricaoPG, Currency Valor,
                                           const QDateTime &Momento);
    virtual void ImprimirDespesa(const QString &Descricao, int CaixaOrigem, int Operador, const QString &Login,
                                 const QString &DescricaoPG, Currency Valor, const QDateTime &Momento);

    // The footer line of every receipt and of the report.
    static QString Rodape();

private:
    explicit TControleCaixa(TConexao *conexao);

    bool BatimentoCaixa(int Caixa, int Operador, const QDateTime &DtAbertura, const QDateTime &DtFechamento);
    Currency ChequesEmAberto(const QString &FormaPG, int Caixa, const QDateTime &DtAbertura,
                             const QDateTime &DtFechamento);

    struct TSessao
    {
        int idEntradaOperador = 0;
        int idCaixa = 0;
        int idOprAbertura = 0;
        QString Caixa;    // register text: id, " - " and description
        QString Operador; // opening operator's text: id, " - " and login
        QDateTime dtHrEntrada;
        QDateTime dtHrSaida; // invalid while open

        bool Aberta() const { return !dtHrSaida.isValid(); }
    };
    // A read-only query on the controller's connection, its values bound as parameters.
    std::unique_ptr<TDataSet> Consulta(const QStringList &sql, const QVariantMap &params = {});
    // The register's latest session, open or closed; none when it never had one.
    std::optional<TSessao> UltimaSessao(int Caixa);
    QString TextoCaixa(int Caixa);
    void MensagemCaixaFechado(const QString &textoCaixa);
    // The receipt printer's driver for one job; none when there is no receipt printer.
    std::unique_ptr<AMiniImpressora> Impressora();
    // The shared cash book opened empty ("(1=2)") when it is closed; the returned function puts
    // it back as it was. Appending a row: AppendLivroCaixa.
    std::function<void()> AbrirLivroCaixa();
    void AppendLivroCaixa(const QDateTime &momento, const QString &tipo, Currency valor, const QString &formaPG,
                          const QString &historico, const QString &conta, int operador, int caixa);

    TConexao *FConexao;
    // The latest-session read, kept prepared: it runs on every item entered at the counter.
    std::unique_ptr<TConsultaPreparada> FUltimaSessao;
};
