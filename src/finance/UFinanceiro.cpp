#include "finance/UFinanceiro.h"

#include "core/Blo.Diferenca.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UComandosPreparados.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UReservaChaves.h"
#include "core/uCalculo.h"
#include "core/uCustomField.h"
#include "core/uDtoTipoPg.h"
#include "database/UDM1.h"
#include "finance/SQLFinanceiro.h"
#include "shell/UVariaveisGlobais.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>
#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace {

const QString &UFinanceiro_Prefixo()
{
    static const QString prefixo = QStringLiteral("TContas.Lancar");
    return prefixo;
}

// Texts are cut to their column, so that a long history or card text never fails the launch
// under the connection's strict sql_mode.
void UFinanceiro_Texto(TDataSet &ds, const char *campo, const QString &valor)
{
    TField *f = ds.FieldByName(QLatin1String(campo));
    f->SetAsString(FieldValues::CutToSize(valor, f->Size));
}

void UFinanceiro_TextoSeInformado(TDataSet &ds, const char *campo, const QString &valor)
{
    if (!valor.isEmpty()) {
        UFinanceiro_Texto(ds, campo, valor);
    }
}

void UFinanceiro_Inteiro(TDataSet &ds, const char *campo, qint64 valor)
{
    ds.FieldByName(QLatin1String(campo))->SetAsInt64(valor);
}

void UFinanceiro_Valor(TDataSet &ds, const char *campo, Currency valor)
{
    ds.FieldByName(QLatin1String(campo))->SetAsCurrency(valor);
}

void UFinanceiro_Momento(TDataSet &ds, const char *campo, const QDateTime &valor)
{
    ds.FieldByName(QLatin1String(campo))->SetAsDateTime(valor);
}

void UFinanceiro_Data(TDataSet &ds, const char *campo, const QDate &valor)
{
    ds.FieldByName(QLatin1String(campo))->SetValue(valor);
}

// The current moment to the second, as a DATETIME column keeps it.
// The running date of instalment `i` from the previous one: its interval (0 stands for 30) in
// whole months and days; the first moves only when asked. A day cut at a short month stays cut:
// the running date carries on from there.
QDate UFinanceiro_DataParcela(QDate data, int i, int intervalo, bool incrementarPrimeiro)
{
    if (intervalo == 0) {
        intervalo = 30;
    }
    if (i > 1 || incrementarPrimeiro) {
        data = data.addMonths(intervalo / 30).addDays(intervalo % 30);
    }
    return data;
}

QDateTime UFinanceiro_Agora()
{
    QDateTime agora = QDateTime::currentDateTime();
    agora.setTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    return agora;
}

// One cash-book row: money in or out of a register, recorded now, that counts at `lancamento`.
struct UFinanceiro_LinhaCaixa
{
    QDateTime lancamento;
    QDateTime cadastro;
    QString tipo;
    Currency valor;
    QString codTipoPg;
    qint64 docGerador;
    QString historico;
    QString codContasCaixa; // none when empty
    qint32 operador;
    qint32 caixa;
};

void UFinanceiro_Caixa(TDataSet &livro, const UFinanceiro_LinhaCaixa &l)
{
    livro.Append();
    UFinanceiro_Momento(livro, "dtLancamento", l.lancamento);
    UFinanceiro_Momento(livro, "dtCadastro", l.cadastro);
    UFinanceiro_Texto(livro, "tipo", l.tipo);
    UFinanceiro_Valor(livro, "valor", l.valor);
    livro.FieldByName(QStringLiteral("codTipoPg"))->SetAsString(l.codTipoPg);
    UFinanceiro_Texto(livro, "docGerador", QString::number(l.docGerador));
    UFinanceiro_Texto(livro, "historico", l.historico);
    if (!l.codContasCaixa.isEmpty()) {
        livro.FieldByName(QStringLiteral("codContasCaixa"))->SetAsString(l.codContasCaixa);
    }
    UFinanceiro_Inteiro(livro, "caixa", l.operador);
    UFinanceiro_Inteiro(livro, "idCaixa", l.caixa);
    livro.Post();
}

// The columns every account row of a launch has. Appends the row to `contas` and fills them;
// returns the history as stored (cut to its column), which the rows that follow copy. A row
// launched settled is settled at the launch by its operator for its whole amount; the data
// module's insert names every column, so an open row gets the columns' zero defaults.
struct UFinanceiro_LinhaConta
{
    TTipoOrigem origem;
    TTipoConta tipo;
    TStatusConta status;
    qint32 operador;
    qint32 caixa;
    qint64 idOrigem;
    qint32 pessoa;
    int parcela;
    int qtdeParcelas;
    QString historico;
    QString codContasCaixa; // none when empty
    QDateTime lancamento;
    QDate vencimento;
    Currency valTaxa;
    Currency valor;
    QString codTipoPg;
    QDateTime agora;
    Currency desconto = Currency(); // of a settled row
    Currency multa = Currency();
    Currency juros = Currency();
};

QString UFinanceiro_Conta(TDataSet &contas, const UFinanceiro_LinhaConta &l)
{
    contas.Append();
    UFinanceiro_Texto(contas, "tpOrigem", TipoOrigemToStr(l.origem));
    UFinanceiro_Texto(contas, "tipo", TipoContaToStr(l.tipo));
    UFinanceiro_Texto(contas, "status", StatusContaToStr(l.status));
    UFinanceiro_Inteiro(contas, "caixaLancamento", l.operador);
    UFinanceiro_Inteiro(contas, "idCaixa", l.caixa);
    UFinanceiro_Inteiro(contas, "idOrigem", l.idOrigem);
    UFinanceiro_Inteiro(contas, "idPessoa", l.pessoa);
    UFinanceiro_Inteiro(contas, "parcela", l.parcela);
    UFinanceiro_Inteiro(contas, "qtdeParcelas", l.qtdeParcelas);
    UFinanceiro_Texto(contas, "historico", l.historico);
    if (!l.codContasCaixa.isEmpty()) {
        contas.FieldByName(QStringLiteral("codContasCaixa"))->SetAsString(l.codContasCaixa);
    }
    UFinanceiro_Momento(contas, "dtLancamento", l.lancamento);
    UFinanceiro_Data(contas, "dtVencimento", l.vencimento);
    UFinanceiro_Data(contas, "dtPrevisao", l.vencimento);
    UFinanceiro_Valor(contas, "valTaxa", l.valTaxa);
    UFinanceiro_Valor(contas, "valor", l.valor);
    contas.FieldByName(QStringLiteral("codTipoPg"))->SetAsString(l.codTipoPg);
    UFinanceiro_Momento(contas, "dtUltimaAlteracao", l.agora);
    const bool pago = l.status == scPago;
    UFinanceiro_Valor(contas, "valDesconto", pago ? l.desconto : Currency());
    UFinanceiro_Valor(contas, "valMulta", pago ? l.multa : Currency());
    UFinanceiro_Valor(contas, "valJuros", pago ? l.juros : Currency());
    UFinanceiro_Valor(contas, "valBaixa", pago ? l.valor : Currency());
    if (pago) {
        UFinanceiro_Inteiro(contas, "caixaBaixa", l.operador);
        UFinanceiro_Momento(contas, "dtBaixa", l.lancamento);
    }
    return contas.FieldByName(QStringLiteral("historico"))->AsString();
}

qint64 UFinanceiro_Pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0) {
        p *= 10;
    }
    return p;
}

// aPer percent of aBase taken exactly and rounded to `decimais` decimals by the ABNT rule
// (on an exact value the rule is the nearest value, an exact half to the even digit).
Currency UFinanceiro_Percentual(Currency aPer, Currency aBase, int decimais)
{
    const qint64 unidade = UFinanceiro_Pow10(4 - decimais);
    const __int128 num = __int128(aPer.raw()) * aBase.raw();
    const __int128 den = __int128(100) * Currency::Scale * unidade;
    return Currency::fromRaw(Currency::roundedQuotient(num, den) * unidade);
}

// The shared datasets one operation uses: what it opened is closed again with its condition
// line emptied (and, with aReset, its chosen order removed), and a row that a failure left half
// inserted or edited is dropped.
class UFinanceiro_Datasets
{
public:
    explicit UFinanceiro_Datasets(bool aReset = false) : m_reset(aReset) {}

    // The dataset, opened without rows when it is closed.
    TDataSet &Usar(TDataSet *ds) { return Usar(ds, QStringLiteral("(1=2)")); }

    // The dataset, opened with the condition when it is closed.
    TDataSet &Usar(TDataSet *ds, const QString &condicao)
    {
        if (!ds) {
            throw Exception(QStringLiteral("O conjunto de dados compartilhado não existe."));
        }
        if (!m_usados.contains(ds)) {
            m_usados << ds;
        }
        if (!ds->Active()) {
            m_abertos << ds;
            if (!AddSQLCondition(*ds, condicao, true)) {
                throw Exception(QStringLiteral("Não foi possível abrir %1.").arg(ds->Name()));
            }
        }
        return *ds;
    }

    // After a failure: pending rows are dropped, errors of the closing give way to the first one.
    void Desfazer() noexcept
    {
        for (TDataSet *ds : std::as_const(m_usados)) {
            try {
                ds->Cancel();
            } catch (...) {
            }
        }
        for (TDataSet *ds : std::as_const(m_abertos)) {
            try {
                fechar(*ds);
            } catch (...) {
            }
        }
        m_abertos.clear();
    }

    void Fechar()
    {
        const QList<TDataSet *> abertos = std::exchange(m_abertos, {});
        for (TDataSet *ds : abertos) {
            fechar(*ds);
        }
    }

    ~UFinanceiro_Datasets() { Desfazer(); }

private:
    void fechar(TDataSet &ds) const
    {
        if (m_reset) {
            SQLReset(ds);
        } else {
            SQLRemoveWhere(ds, false);
        }
    }

    bool m_reset;
    QList<TDataSet *> m_usados;
    QList<TDataSet *> m_abertos;
};

// The history of the cash-book row that balances a payment from the customer's credit: the
// amount with two decimals and the workstation's decimal separator.
QString UFinanceiro_HistoricoPgCredito(qint64 idConta, Currency valor)
{
    return QStringLiteral("Pagamento C/Saldo Conta: %1 valor: R$%2")
        .arg(idConta)
        .arg(valor.toFixed(2, QLocale().decimalPoint().at(0)));
}

// A row of the customer's credit ledger, dated today: "C" credit given, "D" credit used.
void UFinanceiro_Diferenca(TConexao *conexao, qint32 pessoa, const QString &tipo, Currency valor,
                           const QString &historico)
{
    TDiferencaBlo diferenca(conexao);
    TDiferencaDto *d = diferenca.Registro();
    d->IdPessoa.SetValue(pessoa);
    d->DtBase.SetValue(QDate::currentDate());
    d->Tipo.SetValue(tipo);
    d->VValor.SetValue(valor);
    d->Historico.SetValue(historico);
    const TReturnBoolean r = diferenca.Insert();
    if (r.HasError) {
        throw Exception(r.Mensage);
    }
}

// ---------------------------------------------------------------- a series written a table at a time

// What the shared dataset's insert writes for each column of its table: its value expression
// (":new_<column>" or the default in its place when unset), whether the server would give an
// omitted column anything but what that expression gives an unset field, and text sizes.
struct UFinanceiro_Colunas
{
    QStringList nomes;                 // insert order
    QHash<QString, QString> expressao; // lower-case name -> "?" or "COALESCE(?, DEFAULT(col))"
    QSet<QString> semOmitir;           // lower-case names: an unset field must be written as NULL
    QHash<QString, int> tamanho;       // lower-case name -> characters
};

// Read from the dataset's generated insert and the columns catalogue, once per database and insert text:
// the statements of a series then write exactly what the dataset's post would.
const UFinanceiro_Colunas &UFinanceiro_ColunasDe(const TDataSet &ds)
{
    static QMutex mutex;
    static QHash<QString, UFinanceiro_Colunas> cache;
    TConexao *conexao = ds.Connection();
    const TUpdateSQL *update = ds.UpdateObject();
    if (!conexao || !update || update->InsertSQL.isEmpty()) {
        throw Exception(QStringLiteral("O conjunto de dados %1 não tem a instrução de inclusão.").arg(ds.Name()));
    }
    const QString tabela = GetTableFromSQL(ds);
    const QString texto = update->InsertSQL.join(QLatin1Char('\n'));
    const QString chave = conexao->Database + QLatin1Char('\n') + texto;
    QMutexLocker trava(&mutex);
    const auto achada = cache.constFind(chave);
    if (achada != cache.constEnd()) {
        return *achada;
    }
    UFinanceiro_Colunas c;
    // "INSERT INTO t (", the columns one a line, ") VALUES (", their values one a line, ")".
    const QStringList &linhas = update->InsertSQL;
    const qsizetype meio = linhas.indexOf(QStringLiteral(") VALUES ("));
    if (meio < 1 || linhas.size() != 2 * meio + 1) {
        throw Exception(QStringLiteral("A instrução de inclusão de %1 não tem a forma esperada.").arg(tabela));
    }
    for (qsizetype i = 1; i < meio; ++i) {
        QString nome = linhas.at(i).trimmed();
        QString valor = linhas.at(meio + i).trimmed();
        if (nome.endsWith(QLatin1Char(','))) {
            nome.chop(1);
        }
        if (valor.endsWith(QLatin1Char(','))) {
            valor.chop(1);
        }
        const QString marcador = QStringLiteral(":new_") + nome;
        if (!valor.contains(marcador)) {
            throw Exception(QStringLiteral("A instrução de inclusão de %1 não tem a forma esperada.").arg(tabela));
        }
        c.nomes << nome;
        c.expressao.insert(nome.toLower(), valor.replace(marcador, QStringLiteral("?")));
    }
    QSqlQuery q(conexao->Db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT COLUMN_NAME, COLUMN_DEFAULT IS NOT NULL AND COLUMN_DEFAULT <> 'NULL', "
                                  "CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                                  "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"))) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    q.addBindValue(tabela);
    if (!q.exec()) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    while (q.next()) {
        const QString nome = q.value(0).toString().toLower();
        const auto e = c.expressao.constFind(nome);
        // A column with a default of its own that the insert writes as given (a foreign key's):
        // left out, it would take that default instead of NULL.
        if (e != c.expressao.constEnd() && q.value(1).toInt() != 0 && *e == QLatin1String("?")) {
            c.semOmitir.insert(nome);
        }
        if (!q.value(2).isNull()) {
            c.tamanho.insert(nome, q.value(2).toInt());
        }
    }
    return *cache.insert(chave, std::move(c));
}

// Rows of one table, in insertion order, each with the values of `colunas` (NULL where a row
// has none); written by kept multi-row statements of at most UFinanceiro_LinhasPorInsert rows,
// so that the texts stay few whatever the number of instalments.
constexpr qsizetype UFinanceiro_LinhasPorInsert = 48;

class UFinanceiro_Lote
{
public:
    UFinanceiro_Lote(const TDataSet &ds, const QStringList &colunas)
        : m_def(UFinanceiro_ColunasDe(ds)), m_tabela(GetTableFromSQL(ds))
    {
        // The values of a row follow the insert's order of the columns, as the statement binds them.
        QSet<QString> pedidas;
        for (const QString &c : colunas) {
            pedidas.insert(c.toLower());
        }
        for (const QString &c : m_def.nomes) {
            const QString lower = c.toLower();
            if (pedidas.remove(lower)) {
                m_indice.insert(lower, int(m_colunas.size()));
                m_colunas << lower;
            }
        }
        if (!pedidas.isEmpty()) {
            throw Exception(QStringLiteral("A tabela %1 não tem a coluna %2.").arg(m_tabela, *pedidas.cbegin()));
        }
    }

    void NovaLinha() { m_linhas.append(QVariantList(m_colunas.size())); }
    void Valor(const char *coluna, const QVariant &v) { m_linhas.last()[indice(coluna)] = v; }
    void Inteiro(const char *coluna, qint64 v) { Valor(coluna, v); }
    void Dinheiro(const char *coluna, Currency v) { Valor(coluna, v.toSql()); }
    // An empty text is no value, as the dataset's field has it.
    void Codigo(const char *coluna, const QString &v) { Valor(coluna, v.isEmpty() ? QVariant() : QVariant(v)); }
    // Cut to the column; returns the text as stored ("" for none).
    QString Texto(const char *coluna, const QString &v)
    {
        const QString cortado = FieldValues::CutToSize(v, m_def.tamanho.value(QString::fromLatin1(coluna).toLower()));
        Codigo(coluna, cortado);
        return cortado;
    }
    qsizetype Linhas() const { return m_linhas.size(); }
    void Limpar() { m_linhas.clear(); }
    const QString &Tabela() const { return m_tabela; }

    void Gravar(TConexao &conexao) const
    {
        for (qsizetype inicio = 0; inicio < m_linhas.size(); inicio += UFinanceiro_LinhasPorInsert) {
            const qsizetype n = std::min(UFinanceiro_LinhasPorInsert, m_linhas.size() - inicio);
            QSqlQuery &q = ComandoPreparado(conexao, texto(n));
            int p = 0;
            for (qsizetype l = inicio; l < inicio + n; ++l) {
                for (const QVariant &v : m_linhas.at(l)) {
                    q.bindValue(p++, v);
                }
            }
            if (!q.exec()) {
                throw Exception(SQLErrorText(q.lastError()));
            }
        }
    }

private:
    int indice(const char *coluna) const
    {
        const auto i = m_indice.constFind(QString::fromLatin1(coluna).toLower());
        if (i == m_indice.constEnd()) {
            throw Exception(QStringLiteral("A coluna %1 não está no lote de %2.").arg(QLatin1String(coluna), m_tabela));
        }
        return *i;
    }

    // The insert of n rows: the columns in the table's insert order, a column the rows leave
    // unset written as the dataset's insert writes an unset field.
    QString texto(qsizetype n) const
    {
        QStringList nomes;
        QStringList valores;
        QList<int> ordem;
        for (const QString &c : m_def.nomes) {
            const QString lower = c.toLower();
            const auto i = m_indice.constFind(lower);
            if (i != m_indice.constEnd()) {
                nomes << c;
                valores << m_def.expressao.value(lower);
            } else if (m_def.semOmitir.contains(lower)) {
                nomes << c;
                valores << QStringLiteral("NULL");
            }
        }
        const QString linha = QLatin1Char('(') + valores.join(QStringLiteral(", ")) + QLatin1Char(')');
        return QStringLiteral("INSERT INTO ") + m_tabela + QStringLiteral(" (") + nomes.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES ") + QStringList(n, linha).join(QStringLiteral(", "));
    }

    const UFinanceiro_Colunas &m_def;
    QString m_tabela;
    QStringList m_colunas;
    QHash<QString, int> m_indice;
    QList<QVariantList> m_linhas;
};

} // namespace

Currency SaldoCreditoTravado(TConexao &conexao, qint32 idPessoa)
{
    QSqlQuery trava = SQLFinanceiro::Executar(
        conexao, QStringLiteral("SELECT idPessoa FROM pessoas WHERE idPessoa = ? FOR UPDATE"), {idPessoa});
    if (!trava.next()) {
        throw Exception(QStringLiteral("O cliente %1 não foi encontrado.").arg(idPessoa));
    }
    return TDiferencaBlo(&conexao).GetSaldo(idPessoa);
}

QString MensagemSaldoCredito(Currency saldo)
{
    return QStringLiteral("Cliente sem saldo suficiente! Saldo disponível: %1").arg(saldo.toBrazilian(2));
}

// ---------------------------------------------------------------- TLancamento

TLancamento::TLancamento(TDM1 *aDM) : m_dm(aDM ? aDM : DM1), ListaTipoPg(std::make_unique<TListaTipoPg>())
{
    if (!m_dm || !m_dm->ZConnection) {
        throw Exception(QStringLiteral("TLancamento.Create: \rO módulo de dados não foi criado."));
    }
    TConexao &conexao = *m_dm->ZConnection;
    ListaTipoPg->CarregarConferido(conexao);
    try {
        bComissaoParcelaUnica = CfgInt(conexao, Cfg::InfoGeral_TipoComissao) == 4;
    } catch (const EConvertError &) {
        // A mode that is no number is the normal mode.
        bComissaoParcelaUnica = false;
    }
}

TLancamento::~TLancamento() = default;

void TLancamento::LimparContador()
{
    slIdContas.clear();
}

QString TLancamento::GetIdContasCriaDAS() const
{
    return slIdContas.join(QLatin1Char(','));
}

int TLancamento::GetQtdeContasCriadas() const
{
    return int(slIdContas.size());
}

bool TLancamento::Lancar(TStatusConta aStatus, bool aCredito)
{
    try {
        lancar(aStatus, aCredito);
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(UFinanceiro_Prefixo(), e.message());
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(UFinanceiro_Prefixo(), QString::fromUtf8(e.what()));
    }
    return true;
}

void TLancamento::lancar(TStatusConta aStatus, bool aCredito)
{
    UFinanceiro_Datasets datasets;

    const QDateTime agora = UFinanceiro_Agora();
    if (Datas::IsZeroDateTime(FDtLancamento)) {
        FDtLancamento = agora;
    }
    if (Datas::IsZeroDate(FDtVencimento)) {
        FDtVencimento = QDate::currentDate();
    }

    const TTipoPg *tipoPg = ListaTipoPg->Find(FCodTipoPg);
    if (!tipoPg) {
        throw Exception(QStringLiteral("O tipo de pagamento \"%1\" não está cadastrado.").arg(FCodTipoPg));
    }

    // The due day replaces the day of the month; a day the month lacks gives its last day.
    QDate vencimento = FDtVencimento;
    if (FDiaVencimento > 0) {
        const QDate inicio(FDtVencimento.year(), FDtVencimento.month(), 1);
        vencimento = QDate(inicio.year(), inicio.month(), qMin(FDiaVencimento, inicio.daysInMonth()));
    }

    const bool temFinanceira = FTipo == tcCredito && tipoPg->IdFinanceira() > 0;
    const QString historico =
        aCredito ? FieldValues::CutToSize(QStringLiteral("[PgCred] ") + FHistorico, 1000) : FHistorico;
    const QString tipo = TipoContaToStr(FTipo);
    const bool pago = aStatus == scPago;

    TDataSet &contas = datasets.Usar(m_dm->zqContas);
    // A receivable of a financial company's payment type is owed by that company.
    const QString historicoGravado =
        UFinanceiro_Conta(contas, {.origem = FOrigem,
                                   .tipo = FTipo,
                                   .status = aStatus,
                                   .operador = FIdOperador,
                                   .caixa = FIdCaixa,
                                   .idOrigem = FIdOrigem,
                                   .pessoa = temFinanceira ? tipoPg->IdFinanceira() : FIdPessoa,
                                   .parcela = FParcela,
                                   .qtdeParcelas = FQtdeParcelas,
                                   .historico = historico,
                                   .codContasCaixa = FCodContasCaixa,
                                   .lancamento = FDtLancamento,
                                   .vencimento = vencimento,
                                   .valTaxa = FTaxa,
                                   .valor = FValor,
                                   .codTipoPg = FCodTipoPg,
                                   .agora = agora,
                                   .desconto = FDesconto,
                                   .multa = FMulta,
                                   .juros = FJuros});
    if (FIdCentroCusto > 0) {
        UFinanceiro_Inteiro(contas, "idCentroCusto", FIdCentroCusto);
    }
    UFinanceiro_TextoSeInformado(contas, "NumeroAutorizacaoRede", FNumeroAutorizacaoRede);
    UFinanceiro_TextoSeInformado(contas, "CNPJRedeAdquirente", FCNPJRedeAdquirente);
    UFinanceiro_TextoSeInformado(contas, "NumeroControle", FNumeroControle);
    UFinanceiro_TextoSeInformado(contas, "BinCartao", FBinCartao);
    UFinanceiro_TextoSeInformado(contas, "InstituicaoFinanceira", FInstituicaoFinanceira);
    UFinanceiro_TextoSeInformado(contas, "IdFila", FIdFila);
    UFinanceiro_TextoSeInformado(contas, "DonoCartao", FDonoCartao);
    UFinanceiro_TextoSeInformado(contas, "DataExpiracao", FDataExpiracao);
    UFinanceiro_TextoSeInformado(contas, "UltimosQuatroDigitos", FUltimosQuatroDigitos);
    if (FTipoIntegracao > 0) {
        UFinanceiro_Inteiro(contas, "TipoIntegracao", FTipoIntegracao);
    }
    if (FCodigoBandeira > 0) {
        UFinanceiro_Inteiro(contas, "CodigoBandeira", FCodigoBandeira);
    }

    // The card company's fee, rounded to two decimals by the ABNT rule.
    const Currency taxa = temFinanceira ? UFinanceiro_Percentual(tipoPg->Taxa(), FValor, 2) : Currency();

    contas.Post();
    FIdConta = contas.FieldByName(QStringLiteral("idConta"))->AsInt64();

    if (pago) {
        TDataSet &livro = datasets.Usar(m_dm->zqLivroCaixa);
        auto caixa = [&](const QString &tipoLivro, const QString &historicoLivro) {
            UFinanceiro_Caixa(livro, {FDtLancamento, agora, tipoLivro, FValor, FCodTipoPg, FIdConta, historicoLivro,
                                      FCodContasCaixa, FIdOperador, FIdCaixa});
        };
        caixa(tipo, historicoGravado);
        if (aCredito) {
            caixa(QStringLiteral("D"), UFinanceiro_HistoricoPgCredito(FIdConta, FValor));
            UFinanceiro_Diferenca(m_dm->ZConnection, FIdPessoa, QStringLiteral("D"), FValor, QString());
        }
    }

    if (FIdConta < 1) {
        throw Exception(QStringLiteral("A id de conta inválida"));
    }
    slIdContas << QString::number(FIdConta);

    if (FValorComissao > Currency()) {
        TDataSet &comissoes = datasets.Usar(m_dm->zqComissoes);
        comissoes.Append();
        UFinanceiro_Inteiro(comissoes, "idConta", FIdConta);
        UFinanceiro_Inteiro(comissoes, "idVendedor", FIdVendedor);
        UFinanceiro_Data(comissoes, "dtBase", bComissaoParcelaUnica ? FDtLancamento.date() : FDtVencimento);
        UFinanceiro_Texto(comissoes, "historico", historicoGravado);
        UFinanceiro_Valor(comissoes, "vValor", FValorComissao);
        UFinanceiro_Texto(comissoes, "tipo", tipo);
        // The table's default: an open commission.
        UFinanceiro_Texto(comissoes, "status", QStringLiteral("A"));
        comissoes.Post();
    }

    if (taxa > Currency() && !FCodContasCaixaTaxa.isEmpty()) {
        const QString historicoTaxa = UFinanceiro_Conta(
            contas, {.origem = toConta,
                     .tipo = tcDebito,
                     .status = aStatus,
                     .operador = FIdOperador,
                     .caixa = FIdCaixa,
                     .idOrigem = FIdConta,
                     .pessoa = tipoPg->IdFinanceira(),
                     .parcela = 1,
                     .qtdeParcelas = 1,
                     .historico = QStringLiteral("Taxa Cartão: %1 ID:%2").arg(FHistorico).arg(FIdConta),
                     .codContasCaixa = FCodContasCaixaTaxa,
                     .lancamento = FDtLancamento,
                     .vencimento = vencimento,
                     .valTaxa = Currency(),
                     .valor = taxa,
                     .codTipoPg = FCodTipoPg,
                     .agora = agora});
        contas.Post();
        const qint64 idTaxa = contas.FieldByName(QStringLiteral("idConta"))->AsInt64();
        if (pago) {
            UFinanceiro_Caixa(datasets.Usar(m_dm->zqLivroCaixa),
                              {FDtLancamento, agora, TipoContaToStr(tcDebito), taxa, FCodTipoPg, idTaxa, historicoTaxa,
                               FCodContasCaixaTaxa, FIdOperador, FIdCaixa});
        }
    }

    datasets.Fechar();
}

bool TLancamento::LancarParcelas(const QDateTime &DataBase, int intervalo, bool IncrementarPrimeiro)
{
    QList<int> intervalos;
    for (int i = 0; i < FQtdeParcelas; ++i) {
        intervalos << intervalo;
    }
    return LancarParcelas(DataBase, intervalos, IncrementarPrimeiro);
}

bool TLancamento::LancarParcelas(const QDateTime &DataBase, const QList<int> &intervalos, bool IncrementarPrimeiro)
{
    QList<Currency> valores;
    for (int i = 0; i < FQtdeParcelas; ++i) {
        valores << FValor;
    }
    return LancarParcelas(DataBase, intervalos, valores, IncrementarPrimeiro);
}

bool TLancamento::LancarParcelas(const QDateTime &DataBase, const QList<int> &intervalos,
                                 const QList<Currency> &valores, bool IncrementarPrimeiro)
{
    if (intervalos.size() < FQtdeParcelas) {
        Exception::raiseWithPrefix(UFinanceiro_Prefixo(),
                                   QStringLiteral("Foram informados %1 intervalos para %2 parcelas.")
                                       .arg(intervalos.size())
                                       .arg(FQtdeParcelas));
    }
    if (valores.size() < FQtdeParcelas) {
        Exception::raiseWithPrefix(
            UFinanceiro_Prefixo(),
            QStringLiteral("Foram informados %1 valores para %2 parcelas.").arg(valores.size()).arg(FQtdeParcelas));
    }
    // The datasets stay open over the whole series, so that each instalment does not open and
    // close them again; they are closed at the end as one launch would leave them.
    UFinanceiro_Datasets datasets;
    auto abrirOuFechar = [&](bool abrir) {
        try {
            if (!abrir) {
                datasets.Fechar();
            } else if (FQtdeParcelas > 0) {
                datasets.Usar(m_dm->zqContas);
                if (FValorComissao > Currency()) {
                    datasets.Usar(m_dm->zqComissoes);
                }
            }
        } catch (const Exception &e) {
            Exception::raiseWithPrefix(UFinanceiro_Prefixo(), e.message());
        }
    };
    if (lancarParcelasEmLote(DataBase, intervalos, valores, IncrementarPrimeiro)) {
        return true;
    }
    abrirOuFechar(true);
    QDate data = DataBase.date();
    bool resultado = true;
    for (int i = 1; i <= FQtdeParcelas; ++i) {
        data = UFinanceiro_DataParcela(data, i, intervalos.at(i - 1), IncrementarPrimeiro);
        FDtVencimento = data;
        FParcela = i;
        FValor = valores.at(i - 1);
        if (resultado) {
            resultado = Lancar(scAberto, false);
        }
        if (bComissaoParcelaUnica) {
            FValorComissao = Currency();
        }
    }
    abrirOuFechar(false);
    return resultado;
}

bool TLancamento::lancarParcelasEmLote(const QDateTime &DataBase, const QList<int> &intervalos,
                                       const QList<Currency> &valores, bool IncrementarPrimeiro)
{
    // An open dataset shows the rows it posts: the series goes through it then.
    const bool comComissao = FValorComissao > Currency();
    auto livre = [](const TDataSet *ds) { return ds && !ds->Active() && ds->UpdateObject(); };
    if (FQtdeParcelas < 1 || !livre(m_dm->zqContas) || (comComissao && !livre(m_dm->zqComissoes))) {
        return false;
    }
    try {
        TConexao &conexao = *m_dm->ZConnection;
        const QDateTime agora = UFinanceiro_Agora();
        if (Datas::IsZeroDateTime(FDtLancamento)) {
            FDtLancamento = agora;
        }
        const TTipoPg *tipoPg = ListaTipoPg->Find(FCodTipoPg);
        if (!tipoPg) {
            throw Exception(QStringLiteral("O tipo de pagamento \"%1\" não está cadastrado.").arg(FCodTipoPg));
        }
        const bool temFinanceira = FTipo == tcCredito && tipoPg->IdFinanceira() > 0;
        const QString tipo = TipoContaToStr(FTipo);

        // Each instalment's dates and amounts, as a launch of its own would take them.
        struct TParcela
        {
            QDate base; // the running date (the commission's base)
            QDate vencimento;
            Currency valor;
            Currency taxa; // of the card-fee payable; 0 for none
            Currency comissao;
        };
        QList<TParcela> parcelas;
        qsizetype contas = 0;
        qsizetype comissoes = 0;
        QDate data = DataBase.date();
        Currency comissao = FValorComissao;
        for (int i = 1; i <= FQtdeParcelas; ++i) {
            data = UFinanceiro_DataParcela(data, i, intervalos.at(i - 1), IncrementarPrimeiro);
            TParcela p;
            p.base = Datas::IsZeroDate(data) ? QDate::currentDate() : data;
            // The due day replaces the day of the month; a day the month lacks gives its last day.
            p.vencimento = p.base;
            if (FDiaVencimento > 0) {
                const QDate inicio(p.base.year(), p.base.month(), 1);
                p.vencimento = QDate(inicio.year(), inicio.month(), qMin(FDiaVencimento, inicio.daysInMonth()));
            }
            p.valor = valores.at(i - 1);
            // The card company's fee, rounded to two decimals by the ABNT rule.
            const Currency taxa = temFinanceira ? UFinanceiro_Percentual(tipoPg->Taxa(), p.valor, 2) : Currency();
            p.taxa = taxa > Currency() && !FCodContasCaixaTaxa.isEmpty() ? taxa : Currency();
            p.comissao = comissao;
            if (bComissaoParcelaUnica) {
                comissao = Currency();
            }
            contas += p.taxa > Currency() ? 2 : 1;
            comissoes += p.comissao > Currency() ? 1 : 0;
            parcelas << p;
        }

        // The keys of the whole series in one call of the key function (those a caller reserved
        // for the launch first); a key left over goes with the reserve.
        auto chaves = [&conexao](const QList<TReservaChaves::TPedido> &pedidos) {
            QHash<QString, QList<qint64>> r;
            QList<TReservaChaves::TPedido> faltam;
            for (const TReservaChaves::TPedido &p : pedidos) {
                if (p.Quantos > 0) {
                    r[p.Tabela] = TReservaChaves::TomarBloco(conexao, p.Tabela, p.Quantos);
                    if (r[p.Tabela].isEmpty()) {
                        faltam << p;
                    }
                }
            }
            if (!faltam.isEmpty()) {
                TReservaChaves reserva(conexao, faltam);
                for (const TReservaChaves::TPedido &p : std::as_const(faltam)) {
                    r[p.Tabela] = TReservaChaves::TomarBloco(conexao, p.Tabela, p.Quantos);
                }
            }
            for (const TReservaChaves::TPedido &p : pedidos) {
                if (r.value(p.Tabela).size() != p.Quantos) {
                    throw Exception(QStringLiteral("A função de chaves não devolveu as chaves de %1.").arg(p.Tabela));
                }
            }
            return r;
        };
        const QString tContas = QStringLiteral("contas");
        const QString tComissoes = QStringLiteral("comissoes");
        QHash<QString, QList<qint64>> reservadas = chaves({{tContas, int(contas)}, {tComissoes, int(comissoes)}});

        QStringList colunas{QStringLiteral("idConta"),
                            QStringLiteral("tpOrigem"),
                            QStringLiteral("tipo"),
                            QStringLiteral("status"),
                            QStringLiteral("caixaLancamento"),
                            QStringLiteral("idCaixa"),
                            QStringLiteral("idOrigem"),
                            QStringLiteral("idPessoa"),
                            QStringLiteral("parcela"),
                            QStringLiteral("qtdeParcelas"),
                            QStringLiteral("historico"),
                            QStringLiteral("codContasCaixa"),
                            QStringLiteral("dtLancamento"),
                            QStringLiteral("dtVencimento"),
                            QStringLiteral("dtPrevisao"),
                            QStringLiteral("valTaxa"),
                            QStringLiteral("valor"),
                            QStringLiteral("codTipoPg"),
                            QStringLiteral("dtUltimaAlteracao"),
                            QStringLiteral("valDesconto"),
                            QStringLiteral("valMulta"),
                            QStringLiteral("valJuros"),
                            QStringLiteral("valBaixa")};
        // The instalment's own data, in the columns only when the launch has it.
        const std::pair<const char *, const QString *> textos[] = {{"NumeroAutorizacaoRede", &FNumeroAutorizacaoRede},
                                                                   {"CNPJRedeAdquirente", &FCNPJRedeAdquirente},
                                                                   {"NumeroControle", &FNumeroControle},
                                                                   {"BinCartao", &FBinCartao},
                                                                   {"InstituicaoFinanceira", &FInstituicaoFinanceira},
                                                                   {"IdFila", &FIdFila},
                                                                   {"DonoCartao", &FDonoCartao},
                                                                   {"DataExpiracao", &FDataExpiracao},
                                                                   {"UltimosQuatroDigitos", &FUltimosQuatroDigitos}};
        const std::pair<const char *, int> inteiros[] = {{"idCentroCusto", FIdCentroCusto},
                                                         {"TipoIntegracao", FTipoIntegracao},
                                                         {"CodigoBandeira", FCodigoBandeira}};
        for (const auto &[coluna, valor] : textos) {
            if (!valor->isEmpty()) {
                colunas << QLatin1String(coluna);
            }
        }
        for (const auto &[coluna, valor] : inteiros) {
            if (valor > 0) {
                colunas << QLatin1String(coluna);
            }
        }
        UFinanceiro_Lote loteContas(*m_dm->zqContas, colunas);
        std::optional<UFinanceiro_Lote> loteComissoes;
        if (comissoes > 0) {
            loteComissoes.emplace(*m_dm->zqComissoes,
                                  QStringList{QStringLiteral("idComissao"), QStringLiteral("idConta"),
                                              QStringLiteral("idVendedor"), QStringLiteral("dtBase"),
                                              QStringLiteral("historico"), QStringLiteral("vValor"),
                                              QStringLiteral("tipo"), QStringLiteral("status")});
        }
        auto conta = [&](UFinanceiro_Lote &l, qint64 id, TTipoOrigem origem, TTipoConta tipoConta, qint64 idOrigem,
                         qint32 pessoa, int parcela, int qtde, const QString &historico, const QString &codContasCaixa,
                         const QDate &vencimento, Currency valTaxa, Currency valor) {
            l.NovaLinha();
            l.Inteiro("idConta", id);
            l.Texto("tpOrigem", TipoOrigemToStr(origem));
            l.Texto("tipo", TipoContaToStr(tipoConta));
            l.Texto("status", StatusContaToStr(scAberto));
            l.Inteiro("caixaLancamento", FIdOperador);
            l.Inteiro("idCaixa", FIdCaixa);
            l.Inteiro("idOrigem", idOrigem);
            l.Inteiro("idPessoa", pessoa);
            l.Inteiro("parcela", parcela);
            l.Inteiro("qtdeParcelas", qtde);
            const QString gravado = l.Texto("historico", historico);
            l.Codigo("codContasCaixa", codContasCaixa);
            l.Valor("dtLancamento", FDtLancamento);
            l.Valor("dtVencimento", vencimento);
            l.Valor("dtPrevisao", vencimento);
            l.Dinheiro("valTaxa", valTaxa);
            l.Dinheiro("valor", valor);
            l.Codigo("codTipoPg", FCodTipoPg);
            l.Valor("dtUltimaAlteracao", agora);
            // An open account: nothing settled yet.
            for (const char *c : {"valDesconto", "valMulta", "valJuros", "valBaixa"}) {
                l.Dinheiro(c, Currency());
            }
            return gravado;
        };

        // A statement refused for a key already taken (a counter behind its table) is tried
        // again with new keys, as a dataset's post is; every refusal goes to the day's log.
        auto gravar = [&](UFinanceiro_Lote &lote, const QString &tabela, qsizetype quantos,
                          const std::function<void()> &montar) {
            for (int tentativa = 0;; ++tentativa) {
                montar();
                try {
                    lote.Gravar(conexao);
                    return;
                } catch (const Exception &e) {
                    QFile log(TDM1::PostErrorFileName(QDate::currentDate()));
                    if (log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
                        log.write(
                            QStringLiteral("%1: %2: %3 linhas\n").arg(tabela, e.message()).arg(lote.Linhas()).toUtf8());
                    }
                    if (tentativa >= 3 || !e.message().contains(QLatin1String("Duplicate entry "))) {
                        throw;
                    }
                    reservadas[tabela] = chaves({{tabela, int(quantos)}}).value(tabela);
                }
            }
        };

        QList<qint64> idsParcelas;
        QStringList historicos;
        gravar(loteContas, tContas, contas, [&]() {
            loteContas.Limpar();
            idsParcelas.clear();
            historicos.clear();
            const QList<qint64> &ids = reservadas[tContas];
            qsizetype k = 0;
            for (int i = 1; i <= parcelas.size(); ++i) {
                const TParcela &p = parcelas.at(i - 1);
                const qint64 idConta = ids.at(k++);
                // A receivable of a financial company's payment type is owed by that company.
                historicos << conta(loteContas, idConta, FOrigem, FTipo, FIdOrigem,
                                    temFinanceira ? tipoPg->IdFinanceira() : FIdPessoa, i, FQtdeParcelas, FHistorico,
                                    FCodContasCaixa, p.vencimento, FTaxa, p.valor);
                for (const auto &[coluna, valor] : textos) {
                    if (!valor->isEmpty()) {
                        loteContas.Texto(coluna, *valor);
                    }
                }
                for (const auto &[coluna, valor] : inteiros) {
                    if (valor > 0) {
                        loteContas.Inteiro(coluna, valor);
                    }
                }
                idsParcelas << idConta;
                if (p.taxa > Currency()) {
                    conta(loteContas, ids.at(k++), toConta, tcDebito, idConta, tipoPg->IdFinanceira(), 1, 1,
                          QStringLiteral("Taxa Cartão: %1 ID:%2").arg(FHistorico).arg(idConta), FCodContasCaixaTaxa,
                          p.vencimento, Currency(), p.taxa);
                }
            }
        });
        if (loteComissoes) {
            gravar(*loteComissoes, tComissoes, comissoes, [&]() {
                UFinanceiro_Lote &l = *loteComissoes;
                l.Limpar();
                const QList<qint64> &ids = reservadas[tComissoes];
                qsizetype k = 0;
                for (qsizetype i = 0; i < parcelas.size(); ++i) {
                    const TParcela &p = parcelas.at(i);
                    if (!(p.comissao > Currency())) {
                        continue;
                    }
                    l.NovaLinha();
                    l.Inteiro("idComissao", ids.at(k++));
                    l.Inteiro("idConta", idsParcelas.at(i));
                    l.Inteiro("idVendedor", FIdVendedor);
                    l.Valor("dtBase", bComissaoParcelaUnica ? FDtLancamento.date() : p.base);
                    l.Texto("historico", historicos.at(i));
                    l.Dinheiro("vValor", p.comissao);
                    l.Texto("tipo", tipo);
                    // The table's default: an open commission.
                    l.Texto("status", QStringLiteral("A"));
                }
            });
        }

        // The launcher as the last instalment's launch leaves it.
        for (const qint64 id : std::as_const(idsParcelas)) {
            slIdContas << QString::number(id);
        }
        FIdConta = idsParcelas.last();
        FParcela = FQtdeParcelas;
        FValor = parcelas.last().valor;
        FDtVencimento = parcelas.last().base;
        if (bComissaoParcelaUnica) {
            FValorComissao = Currency();
        }
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(UFinanceiro_Prefixo(), e.message());
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(UFinanceiro_Prefixo(), QString::fromUtf8(e.what()));
    }
    return true;
}

// ---------------------------------------------------------------- helpers of the write-off,
// reversal, cancellation and lookups

namespace {

// The data module an object works on: its own, or the program's.
TDM1 &UFinanceiro_DM(TDM1 *aDM)
{
    return SQLFinanceiro::Modulo(aDM);
}

// The program's connection, for the free routines.
TConexao &UFinanceiro_Conexao()
{
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *DM1->ZConnection;
}

// A statement with its values bound in order ("?" placeholders); DECIMAL columns are read as
// their exact text. Raises the server's message.
QSqlQuery UFinanceiro_Executar(TConexao &conexao, const QString &sql, const QVariantList &valores = {})
{
    return SQLFinanceiro::Executar(conexao, sql, valores);
}

// An amount as the server sums it, at four decimals; NULL (a sum over no rows) is 0.
Currency UFinanceiro_Dinheiro(const QVariant &valor)
{
    return SQLFinanceiro::Dinheiro(valor);
}

// The account's status read again from the table and locked until the caller's transaction
// ends, so that a second workstation settling or reversing it waits and then sees the outcome.
// A null text when the account does not exist.
QString UFinanceiro_StatusTravado(TConexao &conexao, qint64 idConta)
{
    return SQLFinanceiro::StatusTravado(conexao, idConta);
}

// Puts the dataset's cursor on the account; false when it holds no such row.
bool UFinanceiro_Localizar(TDataSet &contas, qint64 idConta)
{
    const TField *id = contas.FieldByName(QStringLiteral("idConta"));
    if (!contas.IsEmpty() && id->AsInt64() == idConta) {
        return true;
    }
    for (contas.First(); !contas.Eof(); contas.Next()) {
        if (id->AsInt64() == idConta) {
            return true;
        }
    }
    return false;
}

// Whether the open dataset holds the account; its cursor stays where it was when it does not.
bool UFinanceiro_NaLista(TDataSet &contas, qint64 idConta)
{
    const int antes = contas.RecNo();
    if (UFinanceiro_Localizar(contas, idConta)) {
        return true;
    }
    if (antes > 0) {
        contas.SetRecNo(antes);
    }
    return false;
}

// The account alone, by its key, in a dataset of its own over the shared one's select and statements.
std::unique_ptr<TDataSet> UFinanceiro_ContaPropria(const TDataSet &compartilhada, qint64 idConta)
{
    auto ds = std::make_unique<TDataSet>(compartilhada.Connection());
    ds->SetSQL(compartilhada.SQL());
    if (compartilhada.UpdateObject()) {
        ds->SetUpdateObject(std::make_shared<TUpdateSQL>(*compartilhada.UpdateObject()));
    }
    if (!AddSQLCondition(*ds, QStringLiteral("c.idConta = %1").arg(idConta), true)) {
        throw Exception(QStringLiteral("Não foi possível abrir a conta %1.").arg(idConta));
    }
    return ds;
}

void UFinanceiro_ContaNaoEncontrada()
{
    ShowMessageBox(QStringLiteral("Conta não encontrada"), QStringLiteral("Financeiro"), MsgFlags::Information);
}

// "?, ?, ?" for n values.
QString UFinanceiro_Marcadores(qsizetype n)
{
    return SQLFinanceiro::Marcadores(n);
}

// A setting read as a whole number; a text that is none counts as 0.
int UFinanceiro_CfgInteiro(TConexao &conexao, const Cfg::TConfigEntry &entrada)
{
    try {
        return CfgInt(conexao, entrada);
    } catch (const EConvertError &) {
        return 0;
    }
}

bool UFinanceiro_CfgLigado(TConexao &conexao, const Cfg::TConfigEntry &entrada)
{
    try {
        return CfgBool(conexao, entrada);
    } catch (const EConvertError &) {
        return false;
    }
}

// aPer percent of aBase, `vezes` times, to four decimals (an exact half to the even digit).
Currency UFinanceiro_PercentualVezes(Currency aBase, Currency aPer, int vezes)
{
    const __int128 num = __int128(aBase.raw()) * aPer.raw() * vezes;
    const __int128 den = __int128(100) * Currency::Scale;
    return Currency::fromRaw(Currency::roundedQuotient(num, den));
}

// The markers by which a reversal finds and undoes a payment from the customer's credit.
QString UFinanceiro_PadraoPgCredito(qint64 idConta)
{
    return QStringLiteral("Pagamento C/Saldo Conta: %1 valor:%").arg(idConta);
}

QString UFinanceiro_EstornoPgCredito(qint64 idConta)
{
    return QStringLiteral("Estorno Pagamento C/Saldo Conta: %1").arg(idConta);
}

} // namespace

// ---------------------------------------------------------------- TBaixa

TBaixa::TBaixa(TDM1 *aDM) : m_dm(aDM) {}

void TBaixa::Clear()
{
    IdConta = 0;
    Valor = Currency();
    DtBaixa = QDateTime();
    DtVencimento = QDate();
    PerDesconto = Currency();
    DiasDesconto = 0;
    PerMulta = Currency();
    PerJuros = Currency();
    DesconciderarDias = 0;
    ValDesconto = Currency();
    ValMulta = Currency();
    ValJuros = Currency();
    ValBaixa = Currency();
    CodTipoPg.clear();
    CodContasCaixa.clear();
    IdOperador = 0;
    IdCaixa = 0;
    Historico.clear();
}

int TBaixa::GetDiasParaPgto(bool Atraso) const
{
    const QDate baixa = Datas::IsZeroDateTime(DtBaixa) ? Datas::ZeroDate() : DtBaixa.date();
    const QDate vencimento = Datas::IsZeroDate(DtVencimento) ? Datas::ZeroDate() : DtVencimento;
    const qint64 dias = Atraso ? vencimento.daysTo(baixa) : baixa.daysTo(vencimento);
    return int(dias);
}

Currency TBaixa::GetDesconto()
{
    const int dias = GetDiasParaPgto(false);
    ValDesconto = dias > DiasDesconto ? UFinanceiro_PercentualVezes(Valor, PerDesconto, dias) : Currency();
    // However early the payment, the discount never takes more than the amount.
    if (ValDesconto > Valor) {
        ValDesconto = Valor > Currency() ? Valor : Currency();
    }
    return ValDesconto;
}

Currency TBaixa::GetJuros()
{
    const int dias = GetDiasParaPgto(true);
    ValJuros = dias > DesconciderarDias ? UFinanceiro_PercentualVezes(Valor, PerJuros, dias) : Currency();
    return ValJuros;
}

Currency TBaixa::GetMulta()
{
    const int dias = GetDiasParaPgto(true);
    ValMulta = dias > DesconciderarDias ? UFinanceiro_PercentualVezes(Valor, PerMulta, 1) : Currency();
    return ValMulta;
}

bool TBaixa::Baixar(bool localizarConta, bool ForcarNovaParcela, bool Credito)
{
    FContaJaBaixada = false;
    bool resultado = false;
    try {
        baixar(localizarConta, ForcarNovaParcela, Credito, resultado);
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TContas.Baixar"), e.message());
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TContas.Baixar"), QString::fromUtf8(e.what()));
    }
    return resultado;
}

void TBaixa::baixar(bool localizarConta, bool ForcarNovaParcela, bool Credito, bool &resultado)
{
    TDM1 &dm = UFinanceiro_DM(m_dm);
    UFinanceiro_Datasets datasets(true);
    TConexao &conexao = *dm.ZConnection;

    TDataSet *zqContas = dm.zqContas;
    const bool estavaAberto = zqContas && zqContas->Active();
    // The account is found by its key in the database whatever the list shows: when the shared
    // accounts dataset is open on another screen's filter without it, the write-off reads it into
    // a dataset of its own with the same statements (the list is left as it is).
    std::unique_ptr<TDataSet> propria;
    if (estavaAberto && !UFinanceiro_NaLista(*zqContas, IdConta)) {
        propria = UFinanceiro_ContaPropria(*zqContas, IdConta);
    }
    TDataSet &contas =
        propria ? *propria : datasets.Usar(zqContas, QStringLiteral("c.idConta = %1").arg(IdConta));
    if ((!estavaAberto || propria) && contas.RecordCount() != 1) {
        UFinanceiro_ContaNaoEncontrada();
        datasets.Fechar();
        return;
    }
    // An open dataset standing on another account is moved to this one: the row written is
    // always the one whose status was checked.
    const bool naConta = !contas.IsEmpty() && contas.FieldByName(QStringLiteral("idConta"))->AsInt64() == IdConta;
    if ((localizarConta || !naConta) && !UFinanceiro_Localizar(contas, IdConta)) {
        UFinanceiro_ContaNaoEncontrada();
        datasets.Fechar();
        return;
    }

    const Currency valorConta = contas.FieldByName(QStringLiteral("valor"))->AsCurrency();
    if (ValDesconto < Currency() || ValDesconto > valorConta) {
        throw Exception(QStringLiteral("O desconto de %1 não pode ser negativo nem maior que o valor da conta (%2).")
                            .arg(ValDesconto.toBrazilian(2), valorConta.toBrazilian(2)));
    }
    const Currency resto = valorConta - ValDesconto + ValMulta + ValJuros - ValBaixa;
    bool novaParcela = false;
    if (resto > Currency()) {
        novaParcela = ForcarNovaParcela || UFinanceiro_CfgLigado(conexao, Cfg::contas_NovaParcela) ||
                      ShowMessageBox(QStringLiteral("O valor informado é menor que o valor da conta.\r"
                                                    "Deseja lançar a diferença em uma nova parcela?"),
                                     QStringLiteral("Financeiro"), MsgFlags::Question) == MsgResult::Yes;
    } else if (resto < Currency()) {
        // Never more than what is owed.
        ValBaixa += resto;
    }

    const QString status = UFinanceiro_StatusTravado(conexao, IdConta);
    if (status.isNull()) {
        UFinanceiro_ContaNaoEncontrada();
        datasets.Fechar();
        return;
    }
    if (status == StatusContaToStr(scPago)) {
        // Settled meanwhile, or earlier in this transaction: nothing is settled twice.
        FContaJaBaixada = true;
        resultado = true;
        datasets.Fechar();
        return;
    }
    if (status == StatusContaToStr(scCancelado)) {
        throw Exception(QStringLiteral("A conta %1 está cancelada e não pode ser baixada.").arg(IdConta));
    }

    if (Credito && ConferirSaldo) {
        const qint32 pessoa = contas.FieldByName(QStringLiteral("idPessoa"))->AsInteger();
        const Currency saldo = SaldoCreditoTravado(conexao, pessoa);
        if (ValBaixa > saldo) {
            throw Exception(MensagemSaldoCredito(saldo));
        }
    }

    if (Historico.isEmpty()) {
        Historico = contas.FieldByName(QStringLiteral("historico"))->AsString();
    }
    if (Credito) {
        Historico = FieldValues::CutToSize(QStringLiteral("[PgCred] ") + Historico, 1000);
    }

    const QDateTime agora = UFinanceiro_Agora();
    contas.Edit();
    if (!CodContasCaixa.isEmpty()) {
        contas.FieldByName(QStringLiteral("codContasCaixa"))->SetAsString(CodContasCaixa);
    }
    UFinanceiro_Valor(contas, "valDesconto", ValDesconto);
    UFinanceiro_Valor(contas, "valMulta", ValMulta);
    UFinanceiro_Valor(contas, "valJuros", ValJuros);
    UFinanceiro_Momento(contas, "dtBaixa", DtBaixa);
    contas.FieldByName(QStringLiteral("codTipoPg"))->SetAsString(CodTipoPg);
    UFinanceiro_Valor(contas, "valBaixa", ValBaixa);
    UFinanceiro_Texto(contas, "status", StatusContaToStr(scPago));
    UFinanceiro_Inteiro(contas, "caixaBaixa", IdOperador);
    UFinanceiro_Texto(contas, "historico", Historico);
    UFinanceiro_Momento(contas, "dtUltimaAlteracao", agora);
    contas.Post();

    // The row as written, for the cash book and the remainder.
    auto campo = [&](const char *nome) { return contas.FieldByName(QLatin1String(nome)); };
    const QString tipo = campo("tipo")->AsString();
    const QString historicoGravado = campo("historico")->AsString();
    const QString tpOrigem = campo("tpOrigem")->AsString();
    const qint64 idOrigem = campo("idOrigem")->AsInt64();
    const qint32 idPessoa = campo("idPessoa")->AsInteger();
    const int parcela = campo("parcela")->AsInteger();
    const int qtdeParcelas = campo("qtdeParcelas")->AsInteger();
    const QString codContasCaixa = campo("codContasCaixa")->AsString();
    const int idCentroCusto = campo("idCentroCusto")->IsNull() ? 0 : campo("idCentroCusto")->AsInteger();
    const QDate vencimentoConta = campo("dtVencimento")->AsDate();

    TDataSet &livro = datasets.Usar(dm.zqLivroCaixa);
    UFinanceiro_Caixa(
        livro, {DtBaixa, agora, tipo, ValBaixa, CodTipoPg, IdConta, Historico, CodContasCaixa, IdOperador, IdCaixa});
    if (Credito) {
        UFinanceiro_Caixa(livro,
                          {DtBaixa, agora, TipoContaToStr(tcDebito), ValBaixa, CodTipoPg, IdConta,
                           UFinanceiro_HistoricoPgCredito(IdConta, ValBaixa), CodContasCaixa, IdOperador, IdCaixa});
        UFinanceiro_Diferenca(dm.ZConnection, idPessoa, TipoContaToStr(tcDebito), ValBaixa, QString());
    }

    if (novaParcela) {
        if (Datas::IsZeroDate(DtVencimento)) {
            // Each whole 30 days count as a calendar month (a day the month lacks becomes its last).
            const int dias = UFinanceiro_CfgInteiro(conexao, Cfg::contas_DiasAddVencimento);
            DtVencimento = vencimentoConta.addMonths(dias / 30).addDays(dias % 30);
        }
        TLancamento lancamento(&dm);
        lancamento.SetIdOperador(IdOperador);
        lancamento.SetOrigem(StrToTipoOrigem(tpOrigem.toUpper()));
        lancamento.SetIdOrigem(idOrigem);
        lancamento.SetIdPessoa(idPessoa);
        lancamento.SetParcela(parcela);
        lancamento.SetQtdeParcelas(qtdeParcelas);
        lancamento.SetCodContasCaixa(codContasCaixa);
        lancamento.SetIdCentroCusto(idCentroCusto);
        lancamento.SetTipo(StrToTipoConta(tipo));
        // The remainder is owed in full: the credit's marker stays on the part the credit paid, so
        // that what is later paid of the remainder in money counts as money.
        QString historicoResto = historicoGravado;
        historicoResto.remove(QStringLiteral("[PgCred] ")).remove(QStringLiteral("[PgCred]"));
        lancamento.SetHistorico(QStringLiteral("RST:%1 %2").arg(IdConta).arg(historicoResto));
        lancamento.SetDtVencimento(DtVencimento);
        lancamento.SetValor(resto);
        lancamento.SetCodTipoPg(CodTipoPg);
        lancamento.SetIdCaixa(IdCaixa);
        lancamento.Lancar(scAberto, false);
        FIdContaResto = lancamento.IdConta();
    }

    datasets.Fechar();
    resultado = true;
}

// ---------------------------------------------------------------- TEstorno

TEstorno::TEstorno(TDM1 *aDM) : m_dm(aDM) {}

bool TEstorno::Estornar()
{
    try {
        return estornar();
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TContas.Estornar"), e.message());
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TContas.Estornar"), QString::fromUtf8(e.what()));
    }
}

bool TEstorno::estornar()
{
    TDM1 &dm = UFinanceiro_DM(m_dm);
    UFinanceiro_Datasets datasets;
    TConexao &conexao = *dm.ZConnection;

    // The remainders of this account's partial settlement, locked by their keys so that none
    // is settled between this check and their deletion. A remainder's history starts with its
    // parent's number ("RST:<id> "); a remainder of a remainder starts with its own parent's,
    // so only this account's own remainders are found, never another account's.
    QVariantList restos;
    {
        QSqlQuery q = UFinanceiro_Executar(
            conexao, QStringLiteral("SELECT idConta FROM contas WHERE historico LIKE ? ORDER BY idConta"),
            {QStringLiteral("RST:%1 %").arg(IdConta)});
        while (q.next()) {
            restos << q.value(0).toLongLong();
        }
    }
    if (!restos.isEmpty()) {
        QStringList baixados;
        QSqlQuery q = UFinanceiro_Executar(conexao,
                                           QStringLiteral("SELECT idConta, status FROM contas WHERE idConta IN (%1) "
                                                          "ORDER BY idConta FOR UPDATE")
                                               .arg(UFinanceiro_Marcadores(restos.size())),
                                           restos);
        while (q.next()) {
            if (q.value(1).toString() == StatusContaToStr(scPago)) {
                baixados << q.value(0).toString();
            }
        }
        if (!baixados.isEmpty()) {
            ShowMessageBox(QStringLiteral("Esta conta não pode ser estornada por que as contas a baixo estão "
                                          "vinculadas a ela e já foram baixadas.") +
                               QLatin1Char('\r') + baixados.join(QLatin1Char('\r')),
                           QStringLiteral("Estorno"), MsgFlags::Warning);
            return false;
        }
    }

    if (UFinanceiro_StatusTravado(conexao, IdConta) != StatusContaToStr(scPago)) {
        ShowMessageBox(QStringLiteral("Esta conta NÃO esta baixada por tanto não pode ser estornada."),
                       QStringLiteral("Financeiro"), MsgFlags::Information);
        return false;
    }

    TDataSet *zqContas = dm.zqContas;
    const bool estavaAberto = zqContas && zqContas->Active();
    TDataSet &contas = datasets.Usar(zqContas, QStringLiteral("c.idConta = %1").arg(IdConta));
    if ((!estavaAberto && contas.RecordCount() != 1) || !UFinanceiro_Localizar(contas, IdConta)) {
        UFinanceiro_ContaNaoEncontrada();
        datasets.Fechar();
        return false;
    }

    const Currency valor = contas.FieldByName(QStringLiteral("valBaixa"))->AsCurrency();
    const QDateTime agora = UFinanceiro_Agora();
    contas.Edit();
    UFinanceiro_Inteiro(contas, "caixaExtorno", IdOperador);
    UFinanceiro_Texto(contas, "motivoExtorno", Motivo);
    UFinanceiro_Momento(contas, "dtExtorno", DtEstorno);
    UFinanceiro_Texto(contas, "status", StatusContaToStr(scAberto));
    UFinanceiro_Valor(contas, "valDesconto", Currency());
    UFinanceiro_Valor(contas, "valMulta", Currency());
    UFinanceiro_Valor(contas, "valJuros", Currency());
    contas.FieldByName(QStringLiteral("dtBaixa"))->Clear();
    UFinanceiro_Valor(contas, "valBaixa", Currency());
    UFinanceiro_Momento(contas, "dtUltimaAlteracao", agora);
    contas.Post();

    const QString tipo = contas.FieldByName(QStringLiteral("tipo"))->AsString();
    const QString tipoOposto = StrToTipoConta(tipo) == tcCredito ? TipoContaToStr(tcDebito) : TipoContaToStr(tcCredito);
    const qint32 idPessoa = contas.FieldByName(QStringLiteral("idPessoa"))->AsInteger();
    // The cash book names the logged-in operator.
    const qint32 operador = IdOperadorLogado.toInt();
    TDataSet &livro = datasets.Usar(dm.zqLivroCaixa);
    UFinanceiro_Caixa(
        livro,
        {agora, agora, tipoOposto, valor, contas.FieldByName(QStringLiteral("codTipoPg"))->AsString(), IdConta,
         QStringLiteral("ESTORNO: %1; %2").arg(Motivo, contas.FieldByName(QStringLiteral("historico"))->AsString()),
         CodContasCaixa, operador, IdCaixa});

    // A settlement paid from the customer's credit left a balancing "D" row in the cash book and
    // a "D" row in the credit ledger: both are undone, so the credit comes back and the cash book
    // shows no money that never moved. Each such settlement has been reversed but this one when
    // the balancing rows outnumber the rows that undid them.
    {
        QSqlQuery q = UFinanceiro_Executar(
            conexao,
            QStringLiteral("SELECT COALESCE(SUM(tipo = 'D' AND historico LIKE ?), 0), "
                           "COALESCE(SUM(tipo = 'C' AND historico LIKE ?), 0) FROM livro_caixa WHERE docGerador = ?"),
            {UFinanceiro_PadraoPgCredito(IdConta), UFinanceiro_EstornoPgCredito(IdConta) + QStringLiteral(" valor:%"),
             QString::number(IdConta)});
        if (q.next() && q.value(0).toLongLong() > q.value(1).toLongLong()) {
            QSqlQuery b = UFinanceiro_Executar(conexao,
                                               QStringLiteral("SELECT valor, codTipoPg FROM livro_caixa WHERE "
                                                              "docGerador = ? AND tipo = 'D' AND historico LIKE ? "
                                                              "ORDER BY idLivroCaixa DESC LIMIT 1"),
                                               {QString::number(IdConta), UFinanceiro_PadraoPgCredito(IdConta)});
            if (b.next()) {
                const Currency credito = UFinanceiro_Dinheiro(b.value(0));
                UFinanceiro_Caixa(livro,
                                  {agora, agora, TipoContaToStr(tcCredito), credito, b.value(1).toString(), IdConta,
                                   QStringLiteral("%1 valor: R$%2")
                                       .arg(UFinanceiro_EstornoPgCredito(IdConta),
                                            credito.toFixed(2, QLocale().decimalPoint().at(0))),
                                   CodContasCaixa, operador, IdCaixa});
                UFinanceiro_Diferenca(dm.ZConnection, idPessoa, TipoContaToStr(tcCredito), credito,
                                      UFinanceiro_EstornoPgCredito(IdConta));
            }
        }
    }

    if (!restos.isEmpty()) {
        UFinanceiro_Executar(
            conexao,
            QStringLiteral("DELETE FROM contas WHERE idConta IN (%1)").arg(UFinanceiro_Marcadores(restos.size())),
            restos);
    }

    datasets.Fechar();
    return true;
}

// ---------------------------------------------------------------- cancellation

namespace {

const QString &UFinanceiro_PrefixoCancelar()
{
    static const QString prefixo = QStringLiteral("Erro ao Cancelar Conta");
    return prefixo;
}

bool UFinanceiro_CancelarConta(TConexao &conexao, const QString &Motivo, qint64 IdConta)
{
    if (IdOperadorLogado.isEmpty()) {
        ShowMessageBox(QStringLiteral("Não Existe nenhum Operador Cadastrado!"), QStringLiteral("Cancelar Conta"),
                       MsgFlags::Error);
        return false;
    }
    const QString motivo = FieldValues::CutToSize(Motivo, 50);
    ExecuteSQL(
        conexao,
        QStringLiteral("UPDATE contas SET status = 'C', dtUltimaAlteracao = NOW(), dtCancelamento = NOW(), "
                       "motivoCancelamento = :motivo WHERE idConta = :id"),
        false,
        {{QStringLiteral("motivo"), motivo.isNull() ? QStringLiteral("") : motivo}, {QStringLiteral("id"), IdConta}});
    return true;
}

} // namespace

bool CancelarConta(const QString &Motivo, qint64 IdConta)
{
    try {
        return UFinanceiro_CancelarConta(UFinanceiro_Conexao(), Motivo, IdConta);
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(UFinanceiro_PrefixoCancelar(), e.message());
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(UFinanceiro_PrefixoCancelar(), QString::fromUtf8(e.what()));
    }
}

bool CancelarContasPorOrigem(TTipoOrigem Origem, bool ListarBaixadas, qint64 IdOrigem)
{
    try {
        TConexao &conexao = UFinanceiro_Conexao();
        const QString contaEstorno = CfgCode(conexao, Cfg::InfoGeral_codContaCaixaEstorno);
        if (IdCaixaAtual == 0) {
            throw Exception(
                QStringLiteral("Selecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa padrão."));
        }
        if (contaEstorno.isEmpty()) {
            throw Exception(QStringLiteral("Defina uma conta de caixa padrão para o estorno."));
        }
        // Checked before anything is written: without an operator no account could be cancelled,
        // and the reversals made on the way would stay behind.
        if (IdOperadorLogado.isEmpty()) {
            throw Exception(QStringLiteral("Não Existe nenhum Operador Cadastrado!"));
        }

        TEstorno estorno(DM1);
        estorno.IdOperador = IdOperadorLogado.toInt();
        estorno.DtEstorno = UFinanceiro_Agora();
        estorno.CodContasCaixa = contaEstorno;
        estorno.Motivo = QStringLiteral("Estorno da Conta.");

        struct Linha
        {
            qint64 idConta;
            qint32 idCaixa;
            QString nome;
        };
        QList<Linha> linhas;
        {
            QSqlQuery q = UFinanceiro_Executar(
                conexao,
                QStringLiteral("SELECT c.idConta, c.idCaixa, p.razaoSocial FROM contas c LEFT JOIN pessoas p ON "
                               "p.idPessoa = c.idPessoa WHERE c.tpOrigem = ? AND c.idOrigem = ? ORDER BY c.idConta"),
                {TipoOrigemToStr(Origem), IdOrigem});
            while (q.next()) {
                linhas.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString()});
            }
        }

        QStringList mensagem{QStringLiteral("Não foi Possível Cancelar essas Contas pois já foram Baixadas")};
        auto listar = [&](const Linha &l) {
            mensagem << QStringLiteral("Cód. Conta: %1 - Cliente: %2").arg(l.idConta).arg(l.nome);
        };
        for (const Linha &l : std::as_const(linhas)) {
            // Read again and locked: an account settled meanwhile is not cancelled as open.
            const QString status = UFinanceiro_StatusTravado(conexao, l.idConta);
            if (status.isNull() || status == StatusContaToStr(scCancelado)) {
                // Cancelled already: its reason and date stay.
                continue;
            }
            if (status != StatusContaToStr(scPago)) {
                UFinanceiro_CancelarConta(conexao, QString(), l.idConta);
            } else if (ListarBaixadas) {
                listar(l);
            } else {
                estorno.IdCaixa = l.idCaixa;
                estorno.IdConta = l.idConta;
                if (estorno.Estornar()) {
                    UFinanceiro_CancelarConta(conexao, QString(), l.idConta);
                } else {
                    // Its reversal was refused (the reason has been shown): it stays settled.
                    listar(l);
                }
            }
        }
        if (mensagem.size() > 1) {
            // A plain box: no icon of its own.
            ShowMessageBox(mensagem.join(QLatin1Char('\r')), QStringLiteral("Cancelar Conta"), 0);
            return false;
        }
        return true;
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(UFinanceiro_PrefixoCancelar(), e.message());
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(UFinanceiro_PrefixoCancelar(), QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- lookups and totals

namespace {

// The one value of a sum.
Currency UFinanceiro_Soma(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q = UFinanceiro_Executar(conexao, sql, valores);
    return q.next() ? UFinanceiro_Dinheiro(q.value(0)) : Currency();
}

// A percentage setting; a text that reads as no number counts as 0.
Currency UFinanceiro_CfgPercentual(TConexao &conexao, const Cfg::TConfigEntry &entrada)
{
    try {
        return CfgDecimal(conexao, entrada);
    } catch (const EConvertError &) {
        return Currency();
    }
}

// The conditions of one statement and the values they bind, in order.
struct UFinanceiro_Filtro
{
    QStringList condicoes;
    QVariantList valores;

    void Add(const QString &condicao, const QVariantList &v = {})
    {
        condicoes << condicao;
        valores << v;
    }
    QString Where() const
    {
        return condicoes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    }

    // The register set as whole numbers, one bound value each.
    void Caixas(const QString &coluna, const QString &conjunto)
    {
        if (conjunto.trimmed().isEmpty()) {
            return;
        }
        QVariantList ids;
        for (const QString &parte : conjunto.split(QLatin1Char(','))) {
            bool ok = false;
            const qint64 id = parte.trimmed().toLongLong(&ok);
            if (!ok) {
                throw Exception(
                    QStringLiteral("O conjunto de caixas \"%1\" não é uma lista de números inteiros.").arg(conjunto));
            }
            ids << id;
        }
        Add(QStringLiteral("%1 IN (%2)").arg(coluna, UFinanceiro_Marcadores(ids.size())), ids);
    }

    void TipoPg(const QString &coluna, const QString &codTipoPg)
    {
        if (!codTipoPg.isEmpty()) {
            Add(coluna + QStringLiteral(" = ?"), {codTipoPg});
        }
    }

    void Pessoa(const QString &idPessoa)
    {
        if (idPessoa.trimmed().isEmpty()) {
            return;
        }
        bool ok = false;
        const qint64 id = idPessoa.trimmed().toLongLong(&ok);
        if (!ok) {
            throw Exception(QStringLiteral("A pessoa \"%1\" não é um número inteiro.").arg(idPessoa));
        }
        if (id > 0) {
            Add(QStringLiteral("idPessoa = ?"), {id});
        }
    }
};

bool UFinanceiro_DataInformada(const QDateTime &d)
{
    return d.isValid() && d.date() > Datas::ZeroDate();
}

// A bound with its time of day when it has one, the bare date (midnight) otherwise; the zero
// date when not given.
QString UFinanceiro_Limite(const QDateTime &d)
{
    if (!UFinanceiro_DataInformada(d)) {
        return Datas::ToYMD(Datas::ZeroDate());
    }
    return d.time() == QTime(0, 0) ? Datas::ToYMD(d.date()) : Datas::ToYMDHMS(d);
}

QString UFinanceiro_Dia(const QDate &d)
{
    return Datas::ToYMD(d.isValid() ? d : Datas::ZeroDate());
}

QString UFinanceiro_Dia(const QDateTime &d)
{
    return UFinanceiro_Dia(UFinanceiro_DataInformada(d) ? d.date() : Datas::ZeroDate());
}

} // namespace

QStringList GetListaCaixas(const QString &idOperador)
{
    TConexao &conexao = UFinanceiro_Conexao();
    if (idOperador.isEmpty()) {
        return ListFromQuery(conexao.Db(), QStringLiteral("SELECT * FROM caixas ORDER BY idCaixa"),
                             QStringLiteral("idCaixa"), false, QStringLiteral("Geral"), QStringLiteral("descricao"));
    }
    QSqlQuery q = UFinanceiro_Executar(conexao,
                                       QStringLiteral("SELECT c.idCaixa, c.descricao FROM caixas c INNER JOIN "
                                                      "operador_caixa oc ON oc.idCaixa = c.idCaixa WHERE "
                                                      "oc.idOperador = ? ORDER BY c.idCaixa DESC"),
                                       {idOperador});
    QStringList lista;
    QStringList ids;
    while (q.next()) {
        lista << QLatin1Char('[') + q.value(0).toString() + QStringLiteral("]  ") + q.value(1).toString();
        ids.prepend(q.value(0).toString());
    }
    if (ids.size() > 1) {
        // All of the operator's registers: the bracket text is the register set the totals take.
        lista.prepend(QLatin1Char('[') + ids.join(QStringLiteral(", ")) + QStringLiteral("] Geral"));
    }
    return lista;
}

QStringList GetListaTipoPg()
{
    return ListFromQuery(UFinanceiro_Conexao().Db(), QStringLiteral("SELECT * FROM tipo_pg ORDER BY codTipoPg"),
                         QStringLiteral("codTipoPg"), false, QString(), QStringLiteral("descricao"));
}

Currency GetTotalLivroCaixaPeriodo(const QString &aTipo, const QString &aCaixas, const QString &aCodTipoPg,
                                   const QDateTime &aInicio, const QDateTime &aFim, bool aComTransferencias)
{
    UFinanceiro_Filtro f;
    f.Add(QStringLiteral("lc.tipo = ?"), {aTipo});
    if (!aComTransferencias) {
        // An entry whose cash account is missing from the chart is no transfer.
        f.Add(QStringLiteral("COALESCE(cc.tpTransferencia, 0) <> 1"));
    }
    f.Caixas(QStringLiteral("lc.idCaixa"), aCaixas);
    f.TipoPg(QStringLiteral("lc.codTipoPg"), aCodTipoPg);
    if (UFinanceiro_DataInformada(aInicio) && UFinanceiro_DataInformada(aFim)) {
        f.Add(QStringLiteral("lc.dtLancamento BETWEEN ? AND ?"),
              {UFinanceiro_Limite(aInicio), UFinanceiro_Limite(aFim)});
    }
    return UFinanceiro_Soma(
        UFinanceiro_Conexao(),
        QStringLiteral("SELECT SUM(lc.valor) AS valor FROM livro_caixa lc LEFT JOIN contas_caixa cc "
                       "ON cc.codContasCaixa = lc.codContasCaixa") +
            f.Where(),
        f.valores);
}

Currency GetTotalLivroCaixaAnterior(const QString &aTipo, const QString &aCaixas, const QString &aCodTipoPg,
                                    const QDateTime &aData)
{
    UFinanceiro_Filtro f;
    f.Add(QStringLiteral("tipo = ?"), {aTipo});
    f.Caixas(QStringLiteral("idCaixa"), aCaixas);
    f.TipoPg(QStringLiteral("codTipoPg"), aCodTipoPg);
    f.Add(QStringLiteral("dtLancamento < ?"), {UFinanceiro_Limite(aData)});
    return UFinanceiro_Soma(UFinanceiro_Conexao(),
                            QStringLiteral("SELECT SUM(valor) AS valor FROM livro_caixa") + f.Where(), f.valores);
}

Currency GetCreditosPeriodo(const QString &aCaixas, const QString &aCodTipoPg, bool aComTransferencias,
                            const QDateTime &aInicio, const QDateTime &aFim)
{
    return GetTotalLivroCaixaPeriodo(TipoContaToStr(tcCredito), aCaixas, aCodTipoPg, aInicio, aFim, aComTransferencias);
}

Currency GetDebitosPeriodo(const QString &aCaixas, const QString &aCodTipoPg, bool aComTransferencias,
                           const QDateTime &aInicio, const QDateTime &aFim)
{
    return GetTotalLivroCaixaPeriodo(TipoContaToStr(tcDebito), aCaixas, aCodTipoPg, aInicio, aFim, aComTransferencias);
}

Currency GetCreditosAnteriores(const QString &aCaixas, const QString &aCodTipoPg, const QDateTime &aData)
{
    return GetTotalLivroCaixaAnterior(TipoContaToStr(tcCredito), aCaixas, aCodTipoPg, aData);
}

Currency GetDebitosAnteriores(const QString &aCaixas, const QString &aCodTipoPg, const QDateTime &aData)
{
    return GetTotalLivroCaixaAnterior(TipoContaToStr(tcDebito), aCaixas, aCodTipoPg, aData);
}

Currency GetSaldoAnterior(const QString &aCaixas, const QString &aCodTipoPg, const QDateTime &aData)
{
    return GetCreditosAnteriores(aCaixas, aCodTipoPg, aData) - GetDebitosAnteriores(aCaixas, aCodTipoPg, aData);
}

Currency GetSaldoPeriodo(const QString &aCaixas, const QString &aCodTipoPg, const QDateTime &aInicio,
                         const QDateTime &aFim)
{
    return GetCreditosPeriodo(aCaixas, aCodTipoPg, true, aInicio, aFim) -
           GetDebitosPeriodo(aCaixas, aCodTipoPg, true, aInicio, aFim);
}

Currency GetTotalContasAVencer(const QString &aTipo, const QString &aIdPessoa, const QString &aCodTipoPg,
                               const QDateTime &aInicio, const QDateTime &aFim)
{
    // Accounts due today fall due; they are never overdue.
    const QDate hoje = QDate::currentDate();
    const QDate inicio = UFinanceiro_DataInformada(aInicio) && aInicio.date() > hoje ? aInicio.date() : hoje;
    UFinanceiro_Filtro f;
    f.Add(QStringLiteral("tipo = ?"), {aTipo});
    f.Add(QStringLiteral("status = 'A'"));
    f.Add(QStringLiteral("dtVencimento <= ?"), {UFinanceiro_Dia(aFim)});
    f.Add(QStringLiteral("dtVencimento >= ?"), {UFinanceiro_Dia(inicio)});
    f.Pessoa(aIdPessoa);
    f.TipoPg(QStringLiteral("codTipoPg"), aCodTipoPg);
    return UFinanceiro_Soma(UFinanceiro_Conexao(), QStringLiteral("SELECT SUM(valor) AS valor FROM contas") + f.Where(),
                            f.valores);
}

Currency GetTotalContasVencidas(const QString &aTipo, const QString &aIdPessoa, const QString &aCodTipoPg,
                                const QDateTime &aInicio, const QDateTime &aFim, bool aNoPeriodo)
{
    TConexao &conexao = UFinanceiro_Conexao();
    int carencia = 0;
    Currency multa;
    Currency juros;
    if (UFinanceiro_CfgLigado(conexao, Cfg::contas_MultaJurosRelatorios)) {
        carencia = UFinanceiro_CfgInteiro(conexao, Cfg::contas_DiasAtrazo);
        multa = UFinanceiro_CfgPercentual(conexao, Cfg::contas_multa);
        juros = UFinanceiro_CfgPercentual(conexao, Cfg::contas_juros);
    }
    // Once the whole day after the due date plus the grace days has begun, the fine counts once
    // and the interest for every day since the due date; nothing is rounded in the statement.
    const QString soma =
        QStringLiteral("SELECT SUM(IF(ADDDATE(dtVencimento, 1 + ?) < NOW(), "
                       "valor * (1 + CAST(? AS DECIMAL(20,4)) / 100) + "
                       "valor * ((TO_DAYS(NOW()) - TO_DAYS(dtVencimento)) * (CAST(? AS DECIMAL(20,4)) / 100)), "
                       "valor)) AS valor FROM contas");
    UFinanceiro_Filtro f;
    f.valores << carencia << multa.toSql() << juros.toSql();
    f.Add(QStringLiteral("tipo = ?"), {aTipo});
    f.Add(QStringLiteral("status = 'A'"));
    if (UFinanceiro_DataInformada(aInicio) && UFinanceiro_DataInformada(aFim)) {
        const QDate hoje = QDate::currentDate();
        const QDate fim = aFim.date() >= hoje ? hoje.addDays(-1) : aFim.date();
        if (aNoPeriodo) {
            f.Add(QStringLiteral("dtVencimento BETWEEN ? AND ?"), {UFinanceiro_Dia(aInicio), UFinanceiro_Dia(fim)});
        } else {
            f.Add(QStringLiteral("dtVencimento < ?"), {UFinanceiro_Dia(hoje)});
        }
    }
    f.Pessoa(aIdPessoa);
    f.TipoPg(QStringLiteral("codTipoPg"), aCodTipoPg);
    return UFinanceiro_Soma(conexao, soma + f.Where(), f.valores);
}

Currency GetTotalContasPagas(const QString &aTipo, const QString &aIdPessoa, const QString &aCodTipoPg,
                             const QDateTime &aInicio, const QDateTime &aFim)
{
    UFinanceiro_Filtro f;
    f.Add(QStringLiteral("tipo = ?"), {aTipo});
    f.Add(QStringLiteral("status = 'P'"));
    if (UFinanceiro_DataInformada(aInicio) && UFinanceiro_DataInformada(aFim)) {
        f.Add(QStringLiteral("dtBaixa BETWEEN ? AND ?"), {UFinanceiro_Dia(aInicio) + QStringLiteral(" 00:00:00"),
                                                          UFinanceiro_Dia(aFim) + QStringLiteral(" 23:59:59")});
    }
    f.Pessoa(aIdPessoa);
    f.TipoPg(QStringLiteral("codTipoPg"), aCodTipoPg);
    return UFinanceiro_Soma(UFinanceiro_Conexao(),
                            QStringLiteral("SELECT SUM(valBaixa) AS valor FROM contas") + f.Where(), f.valores);
}

Currency GetTotalReceberAVencer(const QString &aIdPessoa, const QString &aCodTipoPg, const QDateTime &aInicio,
                                const QDateTime &aFim)
{
    return GetTotalContasAVencer(TipoContaToStr(tcCredito), aIdPessoa, aCodTipoPg, aInicio, aFim);
}

Currency GetTotalReceberVencido(const QString &aIdPessoa, const QString &aCodTipoPg, bool aNoPeriodo,
                                const QDateTime &aInicio, const QDateTime &aFim)
{
    return GetTotalContasVencidas(TipoContaToStr(tcCredito), aIdPessoa, aCodTipoPg, aInicio, aFim, aNoPeriodo);
}

Currency GetTotalRecebido(const QString &aIdPessoa, const QString &aCodTipoPg, const QDateTime &aInicio,
                          const QDateTime &aFim)
{
    return GetTotalContasPagas(TipoContaToStr(tcCredito), aIdPessoa, aCodTipoPg, aInicio, aFim);
}

Currency GetTotalPagarAVencer(const QString &aIdPessoa, const QString &aCodTipoPg, const QDateTime &aInicio,
                              const QDateTime &aFim)
{
    return GetTotalContasAVencer(TipoContaToStr(tcDebito), aIdPessoa, aCodTipoPg, aInicio, aFim);
}

Currency GetTotalPagarVencido(const QString &aIdPessoa, const QString &aCodTipoPg, bool aNoPeriodo,
                              const QDateTime &aInicio, const QDateTime &aFim)
{
    return GetTotalContasVencidas(TipoContaToStr(tcDebito), aIdPessoa, aCodTipoPg, aInicio, aFim, aNoPeriodo);
}

Currency GetTotalPago(const QString &aIdPessoa, const QString &aCodTipoPg, const QDateTime &aInicio,
                      const QDateTime &aFim)
{
    return GetTotalContasPagas(TipoContaToStr(tcDebito), aIdPessoa, aCodTipoPg, aInicio, aFim);
}

bool TemContasVencidas(qint32 aIdPessoa)
{
    return UFinanceiro_Soma(UFinanceiro_Conexao(),
                            QStringLiteral("SELECT COALESCE(SUM(valor), 0) AS total FROM contas WHERE status = 'A' "
                                           "AND idPessoa = ? AND dtVencimento < ?"),
                            {aIdPessoa, UFinanceiro_Dia(QDate::currentDate())}) > Currency();
}

Currency GetLimiteDisponivel(qint32 aIdPessoa)
{
    QSqlQuery q = UFinanceiro_Executar(
        UFinanceiro_Conexao(),
        QStringLiteral("SELECT p.limiteCredito, (SELECT COALESCE(SUM(c.valor), 0) FROM contas c WHERE c.idPessoa = "
                       "p.idPessoa AND c.status = 'A') AS usado FROM pessoas p WHERE p.idPessoa = ?"),
        {aIdPessoa});
    Currency limite;
    Currency usado;
    if (q.next()) {
        limite = UFinanceiro_Dinheiro(q.value(0));
        usado = UFinanceiro_Dinheiro(q.value(1));
    }
    // A limit of 0 is no limit.
    return limite.isZero() ? Currency(999999999) : limite - usado;
}

// ---------------------------------------------------------------- TCalculaPrecoVenda

TCalculaPrecoVenda::TCompra TCalculaPrecoVenda::Compra(int decimais, bool comIPI) const
{
    TCompra c;
    c.desconto = UFinanceiro_Percentual(FDescontoPer, FPrecoCompra, decimais);
    c.frete = UFinanceiro_Percentual(FFretePer, FPrecoCompra, decimais);
    c.seguro = UFinanceiro_Percentual(FSeguroPer, FPrecoCompra, decimais);
    c.outras = UFinanceiro_Percentual(FOutrasDespPer, FPrecoCompra, decimais);
    c.ipi = comIPI ? UFinanceiro_Percentual(FIPIPer, FPrecoCompra, decimais) : FIPIVal;
    c.aquisicao = FPrecoCompra - c.desconto + c.frete + c.seguro + c.outras + (comIPI ? c.ipi : Currency());
    c.impCompra = UFinanceiro_Percentual(FImpCompraPer, c.aquisicao, 2);
    c.aquisicao += c.impCompra;
    return c;
}

void TCalculaPrecoVenda::GuardarCompra(const TCompra &aCompra)
{
    FDescontoVal = aCompra.desconto;
    FFreteVal = aCompra.frete;
    FSeguroVal = aCompra.seguro;
    FOutrasDespVal = aCompra.outras;
    FIPIVal = aCompra.ipi;
    FImpCompraVal = aCompra.impCompra;
    FValorAquisicao = aCompra.aquisicao;
}

void TCalculaPrecoVenda::CalculoEspecial()
{
    const Currency dentro = FImpVendaPer + FComissaoPer;
    FCalculado = dentro < Currency(100);
    if (!FCalculado) {
        return;
    }
    const TCompra compra = Compra(3, true);
    GuardarCompra(compra);
    FCustoVal = UFinanceiro_Percentual(FCustoPer, compra.aquisicao, 3);
    FLucroVal = UFinanceiro_Percentual(FLucroPer, compra.aquisicao, 3);
    const Currency fator = Currency(100) / (Currency(100) - dentro);
    FPrecoVenda = (compra.aquisicao + FCustoVal + FLucroVal) * fator;
    FImpVendaVal = UFinanceiro_Percentual(FImpVendaPer, FPrecoVenda, 3);
    FComissaoVal = UFinanceiro_Percentual(FComissaoPer, FPrecoVenda, 3);
}

void TCalculaPrecoVenda::CalculoFiscal()
{
    const Currency dentro = FImpVendaPer + FCustoPer + FLucroPer;
    FCalculado = dentro < Currency(100);
    if (!FCalculado) {
        return;
    }
    const TCompra compra = Compra(2, false);
    GuardarCompra(compra);
    const Currency fator = Currency(100) / (Currency(100) - dentro);
    FPrecoVenda = compra.aquisicao * fator;
    FImpVendaVal = UFinanceiro_Percentual(FImpVendaPer, FPrecoVenda, 2);
    FCustoVal = UFinanceiro_Percentual(FCustoPer, FPrecoVenda, 2);
    FComissaoVal = UFinanceiro_Percentual(FComissaoPer, FPrecoVenda, 2);
    FLucroVal = UFinanceiro_Percentual(FLucroPer, FPrecoVenda, 2);
}

void TCalculaPrecoVenda::CalculoInverso()
{
    const TCompra compra = Compra(2, true);
    FCalculado = !compra.aquisicao.isZero();
    if (!FCalculado) {
        return;
    }
    GuardarCompra(compra);
    FCustoVal = UFinanceiro_Percentual(FCustoPer, compra.aquisicao, 2);
    FImpVendaVal = UFinanceiro_Percentual(FImpVendaPer, FPrecoVenda, 2);
    FComissaoVal = UFinanceiro_Percentual(FComissaoPer, FPrecoVenda, 2);
    FLucroVal = FPrecoVenda - FImpVendaVal - compra.aquisicao - FCustoVal - FComissaoVal;
    // LucroVal x 100 / ValorAquisicao in one exact step, to four decimals.
    FLucroPer = Currency::fromRaw(
        Currency::roundedQuotient(__int128(FLucroVal.raw()) * 100 * Currency::Scale, compra.aquisicao.raw()));
}

// ---------------------------------------------------------------- TCalcularParcelamento

namespace {

// num / den to the nearest whole number, an exact half to the even one, without leaving 128 bits.
__int128 UFinanceiro_DividirPar(__int128 num, __int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {
        r = -r;
    }
    if (r > den - r || (r == den - r && (q % 2) != 0)) {
        q += num < 0 ? -1 : 1;
    }
    return q;
}

// (1 + aPer / 100) to the power n, to four decimals (an exact half to the even digit); false
// when the power does not fit. Worked in twelve decimals, which hold the sixth power of a base
// of six decimals exactly and keep every further rounding far below the fourth decimal.
bool UFinanceiro_Fator(Currency aPer, int n, Currency &fator)
{
    constexpr __int128 escala = 1000000000000LL; // 1e12
    const __int128 limite = std::numeric_limits<__int128>::max();
    auto multiplicar = [&](__int128 a, __int128 b, __int128 &r) {
        const __int128 aa = a < 0 ? -a : a;
        const __int128 bb = b < 0 ? -b : b;
        if (aa != 0 && bb > limite / aa) {
            return false;
        }
        r = UFinanceiro_DividirPar(a * b, escala);
        return true;
    };
    // 1 + p/100 in twelve decimals: p's raw value has four decimals, /100 adds two.
    __int128 base = escala + __int128(aPer.raw()) * 1000000;
    __int128 resultado = escala;
    for (int e = n; e > 0; e >>= 1) {
        if ((e & 1) && !multiplicar(resultado, base, resultado)) {
            return false;
        }
        if (e > 1 && !multiplicar(base, base, base)) {
            return false;
        }
    }
    const __int128 quatro = UFinanceiro_DividirPar(resultado, 100000000); // 1e8
    if (quatro > std::numeric_limits<qint64>::max() / 2 || quatro < std::numeric_limits<qint64>::min() / 2) {
        return false;
    }
    fator = Currency::fromRaw(qint64(quatro));
    return true;
}

} // namespace

void TCalcularParcelamento::CalcularComJurosComposto()
{
    Currency entrada = FComEntrada ? FEntrada : Currency();
    if (entrada > FCapital) {
        entrada = FCapital;
    }
    Currency fator;
    if (FQuantidade < 0 || !UFinanceiro_Fator(FPerJuros, FQuantidade, fator)) {
        FCalculado = false;
        return;
    }
    const Currency financiado = FCapital - entrada;
    const Currency parcelado = financiado * fator;
    FEntrada = entrada;
    FCapitalParcelado = parcelado;
    FValJuros = parcelado - financiado;
    if (FQuantidade >= 1) {
        FParcela = Currency::fromRaw(Currency::roundedQuotient(parcelado.raw(), FQuantidade));
        FMontante = FParcela * FQuantidade + entrada;
    } else {
        FMontante = entrada + parcelado;
    }
    FCalculado = true;
}
