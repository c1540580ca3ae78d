/*
 * Builds a receipt in two stages: Ler turns one account row into a TDadosRecibo, and the functions
 * that write the receipt derive their texts from that struct and the company's data without going
 * back to the database. Pagador and Emitente apply the same test of the account's kind and take
 * opposite sides, so the payer of one kind is the issuer of the other. LinhasBobina takes number,
 * date and value from the functions that also serve the page receipt, and BytesBobina encodes its
 * lines for the printer.
 */
#include "finance/UReciboConta.h"

#include "core/CodePages.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "shell/UVariaveisGlobais.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

constexpr int UReciboConta_Largura = 48;

// Runs a statement with a single "?" and returns the query standing before its first row, so the
// caller has to call next() before reading a value.
QSqlQuery UReciboConta_Executar(TConexao &conexao, const QString &sql, const QVariant &valor)
{
    QSqlQuery q(conexao.Db());
    // With this policy the driver hands decimals over as text, so UReciboConta_Dinheiro parses the
    // exact digits instead of a rounded double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(sql);
    q.addBindValue(valor);
    if (!q.exec()) {
        throw Exception(QStringLiteral("TrptReciboConta.Imprimir: \r") + q.lastError().text());
    }
    return q;
}

Currency UReciboConta_Dinheiro(const QVariant &v)
{
    // NULL becomes zero, which Valor then takes for "no amount paid".
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

QString UReciboConta_Texto(const QSqlQuery &q, const char *campo)
{
    return q.value(QLatin1String(campo)).toString().trimmed();
}

} // namespace

QStringList TReciboConta::TiposImpressao()
{
    return {QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Matricial (Contínuo)"),
            QStringLiteral("Matricial (Bobina)")};
}

int TReciboConta::TipoValido(int tipo)
{
    return tipo >= tirA4 && tipo <= tirMatricialBobina ? tipo : tirA4;
}

// Both joins are LEFT, so an account without a person or a city still gives a receipt, with id 0
// and empty texts. The fine, the interest and the discount count as 0 when NULL, but a NULL valor
// makes the whole sum NULL, and TotalConta is then read as zero.
std::optional<TDadosRecibo> TReciboConta::Ler(TConexao &conexao, qint64 idConta)
{
    // The fixed statement; only the account's id is added, bound.
    static const QString SQLBase = QStringLiteral(
        "SELECT c.idConta, c.valor, (c.valor + IFNULL(c.valMulta, 0) + IFNULL(c.valJuros, 0) - "
        "IFNULL(c.valDesconto, 0)) AS TotalConta, c.dtVencimento, c.valBaixa, c.dtBaixa, c.parcela, "
        "c.qtdeParcelas, c.tipo, c.historico, c.tpOrigem, c.idOrigem, p.idPessoa, p.razaoSocial, p.cpfCnpj, "
        "ci.cidade, ci.uf, p.bairro, p.logradouro, p.numero, p.cep "
        "FROM contas c LEFT JOIN pessoas p ON (p.idPessoa = c.idPessoa) "
        "LEFT JOIN cidades ci ON (ci.codCidade = p.codCidade) ");
    // The base statement ends in a blank, which is what separates it from the WHERE added here.
    QSqlQuery q = UReciboConta_Executar(conexao, SQLBase + QStringLiteral("WHERE c.idConta = ?"), idConta);
    if (!q.next()) {
        return std::nullopt;
    }
    TDadosRecibo d;
    d.IdConta = q.value(QStringLiteral("idConta")).toLongLong();
    d.Valor = UReciboConta_Dinheiro(q.value(QStringLiteral("valor")));
    d.TotalConta = UReciboConta_Dinheiro(q.value(QStringLiteral("TotalConta")));
    d.DtVencimento = q.value(QStringLiteral("dtVencimento")).toDate();
    d.ValBaixa = UReciboConta_Dinheiro(q.value(QStringLiteral("valBaixa")));
    const QVariant baixa = q.value(QStringLiteral("dtBaixa"));
    d.DtBaixa = baixa.isNull() ? QDateTime() : baixa.toDateTime();
    d.Parcela = q.value(QStringLiteral("parcela")).toInt();
    d.QtdeParcelas = q.value(QStringLiteral("qtdeParcelas")).toInt();
    // Trimmed and in upper case because Receber compares it with exactly "C"; a stored "c " has to
    // count as the same kind.
    d.Tipo = UReciboConta_Texto(q, "tipo").toUpper();
    // Kept as stored, line breaks included; Pedacos turns them into blanks for the roll.
    d.Historico = q.value(QStringLiteral("historico")).toString();
    d.TpOrigem = UReciboConta_Texto(q, "tpOrigem").toUpper();
    d.IdOrigem = q.value(QStringLiteral("idOrigem")).toLongLong();
    d.IdPessoa = q.value(QStringLiteral("idPessoa")).toInt();
    d.RazaoSocial = UReciboConta_Texto(q, "razaoSocial");
    d.CpfCnpj = UReciboConta_Texto(q, "cpfCnpj");
    d.Cidade = UReciboConta_Texto(q, "cidade");
    d.UF = UReciboConta_Texto(q, "uf");
    d.Bairro = UReciboConta_Texto(q, "bairro");
    d.Logradouro = UReciboConta_Texto(q, "logradouro");
    d.Numero = UReciboConta_Texto(q, "numero");
    d.CEP = UReciboConta_Texto(q, "cep");

    // Only an account that came from a sale costs this second query. The inner join leaves out an
    // item whose product row is gone, and a product sold on two item rows is listed twice.
    if (d.TpOrigem == QLatin1String("MOV")) {
        QSqlQuery itens = UReciboConta_Executar(
            conexao,
            QStringLiteral("SELECT pr.nome FROM itens i INNER JOIN produtos pr ON (pr.idProduto = i.idProduto) "
                           "WHERE i.idMovimentacao = ? ORDER BY pr.nome"),
            d.IdOrigem);
        while (itens.next()) {
            d.Itens << itens.value(0).toString().trimmed();
        }
    }
    return d;
}

Currency TReciboConta::Valor(const TDadosRecibo &d)
{
    // With 100.00 due and 80.00 paid the receipt says 80.00; with nothing paid it says 100.00.
    return d.ValBaixa != Currency() ? d.ValBaixa : d.TotalConta;
}

QDate TReciboConta::Data(const TDadosRecibo &d)
{
    // A payment date of 30/12/1899 or earlier counts as none, so the receipt then shows the due
    // date.
    return d.DtBaixa.isValid() && d.DtBaixa.date() > QDate(1899, 12, 30) ? d.DtBaixa.date() : d.DtVencimento;
}

// Mirror of Emitente: a field added to TParteRecibo has to be filled in both branches here and in
// both branches there.
TParteRecibo TReciboConta::Pagador(const TDadosRecibo &d, const TEmpresa &empresa)
{
    TParteRecibo p;
    if (Receber(d)) {
        // The name is put in last, so a percent sign and digit inside it are not taken for a place
        // marker.
        p.Nome = QStringLiteral("%1 - %2").arg(d.IdPessoa).arg(d.RazaoSocial);
        p.NomeBobina = d.RazaoSocial;
        p.Assinatura = d.RazaoSocial;
        p.Documento = d.CpfCnpj;
        p.Cidade = d.Cidade;
        p.UF = d.UF;
        p.Bairro = d.Bairro;
        p.Logradouro = d.Logradouro;
        p.Numero = d.Numero;
        p.CEP = d.CEP;
    } else {
        p.Nome = empresa.RazaoSocial;
        p.NomeBobina = empresa.RazaoSocial;
        p.Assinatura = empresa.RazaoSocial;
        p.Documento = empresa.CNPJ;
        p.Cidade = empresa.Cidade;
        p.UF = empresa.UF;
        p.Bairro = empresa.Bairro;
        p.Logradouro = empresa.Logradouro;
        p.Numero = empresa.Numero;
        p.CEP = empresa.CEP;
    }
    return p;
}

TParteRecibo TReciboConta::Emitente(const TDadosRecibo &d, const TEmpresa &empresa)
{
    TParteRecibo e;
    if (Receber(d)) {
        e.Nome = empresa.RazaoSocial;
        // The trade name goes into the page text only; the roll and the signature keep the
        // registered name alone.
        if (!empresa.NomeFantasia.trimmed().isEmpty()) {
            e.Nome += QStringLiteral(" (") + empresa.NomeFantasia + QLatin1Char(')');
        }
        e.NomeBobina = empresa.RazaoSocial;
        e.Assinatura = empresa.RazaoSocial;
        e.Documento = empresa.CNPJ;
        e.Cidade = empresa.Cidade;
        e.UF = empresa.UF;
        e.Bairro = empresa.Bairro;
        e.Logradouro = empresa.Logradouro;
        e.Numero = empresa.Numero;
        e.CEP = empresa.CEP;
    } else {
        e.Nome = QStringLiteral("%1 - %2").arg(d.IdPessoa).arg(d.RazaoSocial);
        e.NomeBobina = d.RazaoSocial;
        e.Assinatura = d.RazaoSocial;
        e.Documento = d.CpfCnpj;
        e.Cidade = d.Cidade;
        e.UF = d.UF;
        e.Bairro = d.Bairro;
        e.Logradouro = d.Logradouro;
        e.Numero = d.Numero;
        e.CEP = d.CEP;
    }
    return e;
}

QString TReciboConta::Numero(const TDadosRecibo &d)
{
    // Id 42 gives "0000042"; an id of more than 7 digits is written whole, not cut.
    return QStringLiteral("%1").arg(d.IdConta, 7, 10, QLatin1Char('0'));
}

QString TReciboConta::ValorTexto(const TDadosRecibo &d)
{
    return CurrencyToTextF(Valor(d), ffCurrency, 2);
}

QString TReciboConta::DataTexto(const TDadosRecibo &d)
{
    return Data(d).toString(QStringLiteral("dd/MM/yyyy"));
}

QString TReciboConta::ValorExtenso(const TDadosRecibo &d)
{
    return ValueInWords(Valor(d), true);
}

QString TReciboConta::ReferenteA(const TDadosRecibo &d)
{
    QString texto = d.Historico;
    if (!d.Itens.isEmpty()) {
        texto += QStringLiteral("  Itens: ") + d.Itens.join(QStringLiteral("; ")) + QLatin1Char('.');
    }
    return texto;
}

QString TReciboConta::LinhaLocalData(const TEmpresa &empresa, const QDate &hoje)
{
    // The application's default locale decides the language and form of the long date.
    return empresa.Cidade + QStringLiteral(" - ") + empresa.UF + QStringLiteral(", ") +
           QLocale().toString(hoje, QLocale::LongFormat);
}

QString TReciboConta::LinhaCnpjFone(const QString &cnpj, const QString &fone)
{
    const QString a = QStringLiteral("CNPJ: ") + cnpj;
    const QString b = QStringLiteral("FONE: ") + fone;
    // Two texts that together reach 48 characters leave no room for a gap and are joined as they
    // are. Below that, a CNPJ part of 24 and a phone part of 20 get 4 blanks between them.
    if (a.size() + b.size() >= UReciboConta_Largura) {
        return a + b;
    }
    return a + QString(UReciboConta_Largura - a.size() - b.size(), QLatin1Char(' ')) + b;
}

// Cuts by count and not by word: 100 characters at width 48 give pieces of 48, 48 and 4. The width
// has to be positive, because the loop advances by it.
QStringList TReciboConta::Pedacos(const QString &texto, int largura)
{
    QString plano = texto;
    // The pair has to go first; replaced one by one, CR and LF would leave two blanks for one line
    // break.
    plano.replace(QLatin1String("\r\n"), QLatin1String(" "));
    plano.replace(QLatin1Char('\r'), QLatin1Char(' '));
    plano.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList pedacos;
    for (int i = 0; i < plano.size(); i += largura) {
        pedacos << plano.mid(i, largura);
    }
    return pedacos;
}

QStringList TReciboConta::LinhasBobina(const TDadosRecibo &d, const TEmpresa &empresa)
{
    const int w = UReciboConta_Largura;
    const QString estrelas(w, QLatin1Char('*'));
    const QString tracos(w, QLatin1Char('-'));
    const TParteRecibo pagador = Pagador(d, empresa);
    const TParteRecibo emitente = Emitente(d, empresa);

    QStringList l;
    l << RemoveAccents(empresa.RazaoSocial);
    l << LinhaCnpjFone(empresa.CNPJ, empresa.Tel);
    l << QString();
    l << estrelas;
    l << QStringLiteral("                   R E C I B O                  ");
    l << estrelas;
    l << QString();
    // Exactly 48 columns: 8 for the label, 7 digits, 17 blanks, 6 for the second label and 10 for
    // the date. An id of 8 digits makes the line one longer.
    l << QStringLiteral("NUMERO: ") + Numero(d) + QString(17, QLatin1Char(' ')) + QStringLiteral("DATA: ") +
             DataTexto(d);
    l << QStringLiteral("VALOR: ") + ValorTexto(d).rightJustified(10, QLatin1Char(' '));
    l << tracos;
    l << QStringLiteral("RECEBI(EMOS) DE :");
    l << pagador.NomeBobina;
    l << QStringLiteral("CPF/CNPJ: ") + pagador.Documento;
    l << QString();
    l << QStringLiteral("A IMPORTANCIA DE:");
    l << Pedacos(ValorExtenso(d), w);
    l << QStringLiteral("REFERENTE A:");
    // The roll prints the history alone, without the item list that ReferenteA adds. An empty
    // history adds no line, so the rule follows the label directly.
    l << Pedacos(d.Historico, w);
    l << tracos;
    l << QStringLiteral("EMITENTE:");
    l << emitente.NomeBobina;
    l << QStringLiteral("CPF/CNPJ: ") + emitente.Documento;
    const QString endereco = emitente.Logradouro + QStringLiteral(", ") + emitente.Numero + QStringLiteral(", ") +
                             emitente.Bairro + QStringLiteral(", ") + emitente.Cidade + QLatin1Char('-') + emitente.UF;
    // The label is cut together with the address, so the first piece holds 48 characters including
    // it.
    l << Pedacos(QStringLiteral("ENDERECO: ") + endereco, w);
    l << tracos;
    l << QString() << QString() << QString();
    l << QString(13, QLatin1Char(' ')) + QString(35, QLatin1Char('_'));
    const QString nome = pagador.NomeBobina.left(35);
    // Centres the name under the 35-column rule that starts after 13 blanks: a name of 20 gets (35
    // - 20) / 2 = 7 more, 20 in all. The cut to 35 above keeps this count from going negative.
    l << QString(13, QLatin1Char(' ')) + QString((35 - nome.size()) / 2, QLatin1Char(' ')) + nome;
    l << QString() << QString() << QString() << QString();
    return l;
}

QByteArray TReciboConta::BytesBobina(const TDadosRecibo &d, const TEmpresa &empresa)
{
    QByteArray job;
    job.append(char(27)).append(char(77)).append(char(15)).append("\r\n");
    for (const QString &linha : LinhasBobina(d, empresa)) {
        job.append(CodificarWin1252(linha)).append("\r\n");
    }
    return job;
}
