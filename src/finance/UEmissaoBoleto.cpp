#include "finance/UEmissaoBoleto.h"

#include "core/CodedItems.h"
#include "core/CodeHelpers.h"
#include "core/Exception.h"
#include "core/ProgramFolder.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/UValidadores.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

QSqlQuery UEmissaoBoleto_Exec(TConexao &c, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(c.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) {
        throw Exception(QStringLiteral("TEmissaoBoleto: ") + q.lastError().text());
    }
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(QStringLiteral("TEmissaoBoleto: ") + q.lastError().text());
    }
    return q;
}

QString UEmissaoBoleto_Texto(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

Currency UEmissaoBoleto_Valor(const QVariant &v)
{
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

QString UEmissaoBoleto_Texto(const QSqlQuery &q, const char *campo)
{
    return UEmissaoBoleto_Texto(q.value(QLatin1String(campo)));
}

// The columns of a result by name, looked up once: a value read by its name builds the
// result's whole record again, on every row. The callers name columns by literals, so a name is
// found again by its address (a text key would be built for every value read).
class UEmissaoBoleto_Colunas
{
public:
    explicit UEmissaoBoleto_Colunas(const QSqlQuery &q) : m_q(q), m_registro(q.record()) {}
    QVariant operator()(const char *campo)
    {
        int indice = -1;
        const auto it = std::find_if(m_indices.cbegin(), m_indices.cend(),
                                     [campo](const std::pair<const char *, int> &p) { return p.first == campo; });
        if (it != m_indices.cend()) {
            indice = it->second;
        } else {
            indice = m_registro.indexOf(QLatin1String(campo));
            m_indices.emplace_back(campo, indice);
        }
        return indice < 0 ? QVariant() : m_q.value(indice);
    }
    QString Texto(const char *campo) { return UEmissaoBoleto_Texto((*this)(campo)); }
    Currency Valor(const char *campo) { return UEmissaoBoleto_Valor((*this)(campo)); }

private:
    const QSqlQuery &m_q;
    QSqlRecord m_registro;
    std::vector<std::pair<const char *, int>> m_indices;
};

Currency UEmissaoBoleto_Percentual(TConexao &c, const Cfg::TConfigEntry &e)
{
    try {
        return CfgDecimal(c, e);
    } catch (const EConvertError &) {
        return Currency();
    }
}

// "?, ?, ?" for n values.
QString UEmissaoBoleto_Marcas(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) {
        m << QStringLiteral("?");
    }
    return m.join(QStringLiteral(", "));
}

// The condition that `coluna` is one of `ids`, its values added to `valores` in the order of its
// placeholders: each run of three or more consecutive keys (a booklet, a month's charges) as one
// range, the others as one list. The server parses and plans a long list of single values at a
// far higher cost than the few ranges the same keys make. `ids` is not empty.
QString UEmissaoBoleto_Chaves(const QString &coluna, QList<qint64> ids, QVariantList &valores)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QStringList partes;
    QVariantList soltos;
    for (qsizetype i = 0; i < ids.size();) {
        qsizetype j = i;
        while (j + 1 < ids.size() && ids.at(j + 1) - ids.at(j) == 1) {
            ++j;
        }
        if (j - i >= 2) {
            partes << coluna + QStringLiteral(" BETWEEN ? AND ?");
            valores << ids.at(i) << ids.at(j);
        } else {
            for (qsizetype k = i; k <= j; ++k) {
                soltos << ids.at(k);
            }
        }
        i = j + 1;
    }
    if (!soltos.isEmpty()) {
        partes << coluna + QStringLiteral(" IN (%1)").arg(UEmissaoBoleto_Marcas(soltos.size()));
        valores << soltos;
    }
    return QLatin1Char('(') + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString UEmissaoBoleto_Numero(Currency v, int largura)
{
    const QString p = QLocale::system().decimalPoint();
    const QString t = v.toFixed(2, p.isEmpty() ? QLatin1Char('.') : p.at(0));
    // A number is never cut (a cut number would show another value): a wider one widens the line.
    return t.rightJustified(largura, QLatin1Char(' '));
}

// The remittance number, with its settings row locked until the commit: another workstation
// issuing at the same time waits here and then reads the number this one stores. The row is
// created (with the default) when missing, in the same locking statement.
int UEmissaoBoleto_TravarNumeroRemessa(TConexao &c)
{
    const TCfgChave chave(Cfg::InfoGeral_NumeroRemessa);
    UEmissaoBoleto_Exec(c,
                        QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES (?, ?, ?) "
                                       "ON DUPLICATE KEY UPDATE valor = valor"),
                        {chave.grupo, chave.chave, CfgDefaultText(chave)});
    return CfgInt(c, Cfg::InfoGeral_NumeroRemessa);
}

// The bank account's next place among the day's remittance files. Read under the remittance
// number's row lock, which every workstation's remittance takes first, so no other one can take
// the same place before this one's commit.
int UEmissaoBoleto_SequenciaDoDia(TConexao &c, int idCaixa, const QDate &dia)
{
    QSqlQuery q = UEmissaoBoleto_Exec(
        c, QStringLiteral("SELECT COALESCE(MAX(sequenciaDia), 0) FROM remessas_boleto WHERE idCaixa = ? AND dia = ?"),
        {idCaixa, dia});
    return q.next() ? q.value(0).toInt() + 1 : 1;
}

} // namespace

TEmissaoBoleto::TEmissaoBoleto(TConexao &conexao) : m_conexao(conexao) {}

TEmissaoBoleto::~TEmissaoBoleto() = default;

QStringList TEmissaoBoleto::CabecalhoDetalhamento()
{
    return {QStringLiteral("ITEM   DESCRICAO                                              QTDE.      VAL. UN    SUBTOTAL"),
            QStringLiteral("====   ====================================================   ========   =======   =========")};
}

QString TEmissaoBoleto::LinhaDetalhamento(int idItem, const QString &nome, Currency qtde, Currency valUn, Currency vTotal)
{
    const QString tres(3, QLatin1Char(' '));
    return QStringLiteral("%1").arg(idItem, 4, 10, QLatin1Char('0')).right(4) + tres +
           nome.left(52).leftJustified(52, QLatin1Char(' ')) + tres + UEmissaoBoleto_Numero(qtde, 8) + tres +
           UEmissaoBoleto_Numero(valUn, 7) + tres + UEmissaoBoleto_Numero(vTotal, 9);
}

void TEmissaoBoleto::SepararDigito(const QString &texto, QString &numero, QString &digito)
{
    const qsizetype i = texto.indexOf(QLatin1Char('-'));
    if (i < 0) {
        numero = texto.trimmed();
        digito.clear();
        return;
    }
    numero = texto.left(i).trimmed();
    digito = texto.mid(i + 1).trimmed();
}

QString TEmissaoBoleto::Competencia(const QString &historico)
{
    const QString marca = QStringLiteral("COMPETENCIA:");
    const qsizetype i = historico.toUpper().indexOf(marca);
    return i < 0 ? QString() : historico.mid(i + marca.size()).trimmed();
}

bool TEmissaoBoleto::PreencherTitulos(const QDateTime &agora, const QString &carteira, bool aceite, const QString &obs)
{
    // The value is read as the server's text of it: the driver would convert every DECIMAL to a
    // double first, only to hand back the same text.
    QString sql = QStringLiteral(
        "SELECT c.idConta, c.idPessoa, c.parcela, c.qtdeParcelas, c.dtLancamento, c.dtVencimento, c.historico, "
        "CAST(c.valor AS CHAR) AS valor, p.razaoSocial, p.cpfCnpj, p.bairro, p.logradouro, p.numero, p.cep, cid.uf, cid.cidade "
        "FROM contas c LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa "
        "LEFT JOIN cidades cid ON cid.codCidade = p.codCidade ");
    QVariantList valores;
    if (Selecao == sUnico) {
        // The ids arrive as text: each piece must be a whole number and is bound as a value.
        QList<qint64> escolhidas;
        for (const QString &parte : IDs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = parte.trimmed().toLongLong(&ok);
            if (!ok || id <= 0) {
                throw Exception(QStringLiteral("TEmissaoBoleto: conta inválida na lista: '%1'.").arg(parte.trimmed()));
            }
            escolhidas << id;
        }
        if (escolhidas.isEmpty()) {
            Titulos.clear();
            IdsContas.clear();
            return true;
        }
        // Only open accounts get a boleto: a paid or cancelled one is never charged again.
        sql += QStringLiteral("WHERE %1 AND c.status = 'A' ORDER BY c.idConta, p.razaoSocial")
                   .arg(UEmissaoBoleto_Chaves(QStringLiteral("c.idConta"), escolhidas, valores));
    } else if (Selecao == sCompetencia) {
        // The marker of the monthly charges anywhere in the history, the month bound as a value.
        sql += QStringLiteral("WHERE INSTR(COALESCE(c.historico, ''), CONCAT('COMPETENCIA: ', ?)) > 0 "
                              "AND c.status = 'A' ORDER BY p.razaoSocial, c.idConta");
        valores << MesCompetencia;
    } else {
        sql += QStringLiteral("WHERE c.tpOrigem = ? AND c.status = 'A' AND c.idOrigem IN "
                              "(SELECT m.idMovimentacao FROM movimentacao m WHERE m.idVenda = ?) ORDER BY c.idConta");
        valores << TipoOrigem << IdOrigem;
    }
    const Currency multa = UEmissaoBoleto_Percentual(m_conexao, Cfg::contas_multa);
    const Currency juros = UEmissaoBoleto_Percentual(m_conexao, Cfg::contas_juros);
    QSqlQuery q = UEmissaoBoleto_Exec(m_conexao, sql, valores);
    UEmissaoBoleto_Colunas coluna(q);
    QList<TTituloBoleto> titulos;
    QList<qint64> ids;
    while (q.next()) {
        const qint64 id = coluna("idConta").toLongLong();
        const QString cpfCnpj = coluna.Texto("cpfCnpj");
        const QString razao = coluna.Texto("razaoSocial");
        const QString nomeSacado = Selecao == sUnico ? razao : coluna.Texto("idPessoa") + QLatin1Char('-') + razao;
        TTituloBoleto t;
        if (IsValidCNPJ(cpfCnpj)) {
            t.Sacado.Juridica = true;
        } else if (IsValidCPF(cpfCnpj)) {
            t.Sacado.Juridica = false;
        } else {
            ShowMessageBox(Selecao == sCompetencia
                               ? QStringLiteral("O boleto não pode ser gerado, o CPF/CNPJ do cliente %1 é inválido.")
                                     .arg(nomeSacado)
                               : QStringLiteral("O boleto não pode ser gerado pois CPF/CNPJ do Sacado é inválido."),
                           Caption, MsgFlags::Information);
            return false;
        }
        t.EspecieDoc = QStringLiteral("DM");
        t.Aceite = aceite;
        t.DataProcessamento = agora;
        switch (TipoCobranca) {
        case cobBancoDoBrasil:
            t.LocalPagamento = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
            break;
        case cobCaixaEconomica:
            t.LocalPagamento = QStringLiteral("PREFERENCIALMENTE NAS CASAS LOTÉRICAS ATÉ O VALOR LIMITE");
            break;
        default:
            t.LocalPagamento = QStringLiteral("Pagavel preferencialmente nas agências ") + Banco->Nome();
        }
        t.TotalParcelas = coluna("qtdeParcelas").toInt();
        t.Parcela = coluna("parcela").toInt();
        t.Vencimento = coluna("dtVencimento").toDate();
        t.DataDocumento = coluna("dtLancamento").toDateTime().date();
        t.NumeroDocumento = QString::number(id);
        t.NossoNumero = QString::number(id);
        t.Carteira = carteira;
        t.ValorDocumento = coluna.Valor("valor");
        t.PercentualMulta = multa;
        t.ValorMoraJuros = t.ValorDocumento * juros / Currency(100);
        const QString historico = coluna.Texto("historico");
        t.Competencia = Competencia(historico);
        t.Mensagem << historico << obs;
        if (Selecao == sCarne && !IdOrigem.isEmpty()) {
            t.Mensagem << QStringLiteral(" Venda: ") + IdOrigem;
        }
        t.Sacado.NomeSacado = nomeSacado;
        t.Sacado.CNPJCPF = cpfCnpj;
        t.Sacado.UF = coluna.Texto("uf");
        t.Sacado.Cidade = coluna.Texto("cidade");
        t.Sacado.Bairro = coluna.Texto("bairro");
        t.Sacado.Logradouro = coluna.Texto("logradouro");
        t.Sacado.Numero = coluna.Texto("numero");
        t.Sacado.CEP = coluna.Texto("cep");
        titulos << std::move(t);
        ids << id;
    }
    if (Selecao != sCarne && !ids.isEmpty()) {
        // The itemised lines of every title in one statement, each account's in the order read.
        QVariantList chaves;
        QSqlQuery d = UEmissaoBoleto_Exec(
            m_conexao,
            QStringLiteral("SELECT idConta, idItem, nome, qtde, valUn, vTotal FROM descriminacao WHERE %1")
                .arg(UEmissaoBoleto_Chaves(QStringLiteral("idConta"), ids, chaves)),
            chaves);
        QHash<qint64, QStringList> linhas;
        UEmissaoBoleto_Colunas detalhe(d);
        while (d.next()) {
            linhas[d.value(0).toLongLong()]
                << LinhaDetalhamento(d.value(1).toInt(), detalhe.Texto("nome"), detalhe.Valor("qtde"),
                                     detalhe.Valor("valUn"), detalhe.Valor("vTotal"));
        }
        for (qsizetype i = 0; i < titulos.size(); ++i) {
            const auto it = linhas.constFind(ids.at(i));
            if (it != linhas.cend()) {
                titulos[i].Detalhamento = CabecalhoDetalhamento() + it.value();
            }
        }
    }
    // What the bank's layout cannot take stops the issue here, before anything is marked.
    for (const TTituloBoleto &t : titulos) {
        Banco->Validar(Cedente, t);
    }
    Titulos = titulos;
    IdsContas = ids;
    return true;
}

void TEmissaoBoleto::MarcarContas()
{
    if (IdsContas.isEmpty()) {
        return;
    }
    QVariantList valores{IdCaixa};
    UEmissaoBoleto_Exec(m_conexao,
                        QStringLiteral("UPDATE contas SET idBancoBoleto = ? WHERE %1")
                            .arg(UEmissaoBoleto_Chaves(QStringLiteral("idConta"), IdsContas, valores)),
                        valores);
}

bool TEmissaoBoleto::Executar()
{
    ArqRemessa.clear();
    NumeroRemessa = -1;
    bool okId = false;
    const int idCaixa = BracketCode(BancoItem).trimmed().toInt(&okId);
    QSqlQuery caixa;
    if (okId) {
        caixa = UEmissaoBoleto_Exec(m_conexao, QStringLiteral("SELECT * FROM caixas WHERE idCaixa = ?"), {idCaixa});
    }
    if (!okId || !caixa.next()) {
        ShowMessageBox(QStringLiteral("O boleto não pode ser gerado pois nenhum banco foi informado."), Caption,
                       MsgFlags::Information);
        return false;
    }
    if (Selecao == sCompetencia && MesCompetencia.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione o Mês de Competência!"), Caption, MsgFlags::Information);
        return false;
    }
    IdCaixa = idCaixa;
    const QString codBanco = UEmissaoBoleto_Texto(caixa, "codBanco").trimmed();

    // The remittance folder: the chosen one (or the program's own when it is gone), then
    // Remessa/<codBanco>. The bank code is typed in the account record: digits only.
    DirArqRemessa.clear();
    if (GerarRemessa && CaminhoBanco.trimmed().isEmpty()) {
        GerarRemessa = false;
    }
    if (GerarRemessa) {
        if (codBanco.isEmpty() || !std::all_of(codBanco.cbegin(), codBanco.cend(), [](QChar ch) {
                return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
            })) {
            throw Exception(QStringLiteral("O código do banco '%1' da conta bancária deve ter somente números.")
                                .arg(codBanco));
        }
        const QDir escolhida(CaminhoBanco.trimmed());
        QDir base = escolhida.exists() ? escolhida : QDir(ProgramFolder());
        const QString pasta = QDir::cleanPath(base.filePath(QStringLiteral("Remessa/") + codBanco));
        if (!QDir().mkpath(pasta)) {
            throw Exception(QStringLiteral("Não foi possível criar a pasta de remessa %1.").arg(pasta));
        }
        DirArqRemessa = pasta + QLatin1Char('/');
    }
    DirLogo = ProgramFolder() + QStringLiteral("Imagens");

    TipoCobranca = BankCodeToBoletoBank(codBanco, caixa.value(QStringLiteral("layout")).toInt());
    Banco = CriarBancoBoleto(TipoCobranca);

    const QString conta = UEmissaoBoleto_Texto(caixa, "conta");
    const QString codigoCedente = UEmissaoBoleto_Texto(caixa, "codigoCedente");
    Cedente = TCedenteBoleto();
    Cedente.CodigoCedente = TipoCobranca == cobBradesco ? conta : codigoCedente;
    Cedente.Convenio = UEmissaoBoleto_Texto(caixa, "convenio");
    SepararDigito(UEmissaoBoleto_Texto(caixa, "agencia"), Cedente.Agencia, Cedente.AgenciaDigito);
    SepararDigito(conta, Cedente.Conta, Cedente.ContaDigito);
    Cedente.Nome = UEmissaoBoleto_Texto(caixa, "razaoSocial");
    Cedente.CNPJCPF = UEmissaoBoleto_Texto(caixa, "cnpj");
    Cedente.UF = UEmissaoBoleto_Texto(caixa, "uf");
    Cedente.Cidade = UEmissaoBoleto_Texto(caixa, "cidade");
    Cedente.Bairro = UEmissaoBoleto_Texto(caixa, "bairro");
    Cedente.Logradouro = UEmissaoBoleto_Texto(caixa, "logradouro");
    Cedente.NumeroRes = UEmissaoBoleto_Texto(caixa, "numero");
    Cedente.Modalidade = UEmissaoBoleto_Texto(caixa, "modalidade");

    const QDateTime agora = Agora ? Agora() : QDateTime::currentDateTime();
    if (!PreencherTitulos(agora, UEmissaoBoleto_Texto(caixa, "carteira"),
                          UEmissaoBoleto_Texto(caixa, "aceite") == QLatin1String("S"),
                          UEmissaoBoleto_Texto(caixa, "obsDoBoleto"))) {
        return false;
    }

    LayoutRemessa = Banco->LayoutRemessa();

    // One unit of work: the remittance number under its row lock, the file's lines, the mark
    // on the accounts and the settings, and the file itself, all before it is kept; a failure
    // on the way undoes the unit's own work and removes the file, and nothing is printed.
    QString arquivo;
    try {
        TUnidadeTrabalho emissao(m_conexao);
        if (GerarRemessa) {
            const int n = UEmissaoBoleto_TravarNumeroRemessa(m_conexao);
            // The file names the beneficiary by `codigoCedente` (for Bradesco too: the printed
            // boleto carries `conta`).
            TCedenteBoleto cedente = Cedente;
            cedente.CodigoCedente = codigoCedente;
            const QStringList linhas = Banco->Remessa(cedente, Titulos, n, agora);
            MarcarContas();
            SetCfgText(m_conexao, Cfg::InfoGeral_CaminhoBoletoBanco, CaminhoBanco);
            SetCfgInt(m_conexao, Cfg::InfoGeral_NumeroRemessa, n + 1);
            SetCfgBool(m_conexao, Cfg::InfoGeral_GerarRemessa, GerarRemessa);
            // The day's place of the file; the banks whose name carries the remittance number
            // start from their plain name whatever the place.
            int sequencia = UEmissaoBoleto_SequenciaDoDia(m_conexao, IdCaixa, agora.date());
            int usada = Banco->NomePeloLugarNoDia() ? sequencia : 1;
            const QString nome = GravarLinhasRemessa(*Banco, cedente, linhas, n, DirArqRemessa, agora, usada, &usada);
            if (Banco->NomePeloLugarNoDia()) {
                sequencia = usada;
            }
            arquivo = DirArqRemessa + nome;
            UEmissaoBoleto_Exec(m_conexao,
                                QStringLiteral("INSERT INTO remessas_boleto (numero, idCaixa, codBanco, dia, "
                                               "sequenciaDia, arquivo, dtGeracao) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                {n, IdCaixa, codBanco, agora.date(), sequencia, nome, agora});
            emissao.Confirmar();
            NumeroRemessa = n;
            ArqRemessa = nome;
        } else {
            MarcarContas();
            SetCfgBool(m_conexao, Cfg::InfoGeral_GerarRemessa, GerarRemessa);
            emissao.Confirmar();
        }
    } catch (...) {
        if (!arquivo.isEmpty()) {
            QFile::remove(arquivo);
        }
        throw;
    }

    if (Imprimir) {
        Imprimir(*this);
    }
    if (GerarRemessa) {
        // What the file carried, once the boletos are printed.
        Cedente.CodigoCedente = codigoCedente;
    }
    return true;
}
