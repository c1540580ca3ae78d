#include "finance/Demonstrativo.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "finance/Blo.LivroCaixa.h"
#include "finance/UPlanoContasCaixa.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace {

QSqlQuery Demonstrativo_Exec(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(sql);
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    return q;
}

Currency Demonstrativo_Valor(const QVariant &v)
{
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

QString Demonstrativo_Valor2(Currency v)
{
    return v.toBrazilian(2, true);
}

bool Demonstrativo_Parenteses(Currency valor, const QString &tipoLancamento, TSecaoDRE secao)
{
    return valor < Currency() || (secao == TSecaoDRE::Receita && tipoLancamento == QLatin1String("D")) ||
           (secao == TSecaoDRE::Despesa && tipoLancamento == QLatin1String("C"));
}

} // namespace

TDemonstrativo::TDemonstrativo(TConexao &conexao) : m_conexao(conexao) {}

QString TDemonstrativo::LinhaConta(const QString &codigo, const QString &descricao, Currency valor, bool parenteses)
{
    const QString v = Demonstrativo_Valor2(valor.abs());
    return codigo.leftJustified(13) + descricao.left(30).leftJustified(30) +
           (parenteses ? (QLatin1Char('(') + v + QLatin1Char(')')).rightJustified(14) : v.rightJustified(13));
}

QString TDemonstrativo::LinhaResumo(const QString &titulo, Currency valor, bool comParticipacao, Currency receita)
{
    QString linha = titulo.leftJustified(45, QLatin1Char('.')) +
                    Demonstrativo_Valor2(valor).rightJustified(13, QLatin1Char('.')) + QLatin1Char('$');
    if (comParticipacao) {
        // A share of nothing has no value: a dash, never a division by zero.
        const QString p = receita.isZero()
                              ? QStringLiteral("-")
                              : Currency::fromRaw(Currency::roundedQuotient(
                                                      __int128(valor.raw()) * 100 * Currency::Scale, receita.raw()))
                                    .toBrazilian(2, false);
        linha += p.rightJustified(7) + QLatin1Char('%');
    }
    return linha;
}

QString TDemonstrativo::LinhaResumoParenteses(const QString &titulo, Currency valor)
{
    return titulo.leftJustified(45, QLatin1Char('.')) +
           (QLatin1Char('(') + Demonstrativo_Valor2(valor.abs()) + QLatin1Char(')'))
               .rightJustified(13, QLatin1Char('.')) +
           QLatin1Char('$');
}

int TDemonstrativo::NivelLinha(const QString &texto)
{
    const int branco = texto.indexOf(QLatin1Char(' '));
    return branco <= 0 ? 0 : int(texto.left(branco).count(QLatin1Char('.')));
}

QString TDemonstrativo::TextoPontoEquilibrio(Currency despesas, Currency margem, Currency receita)
{
    if (margem.isZero() || receita.isZero()) {
        return QStringLiteral("PE: -");
    }
    // despesas / (margem / receita) in one exact step.
    const qint64 raw = Currency::roundedQuotient(__int128(despesas.raw()) * receita.raw(), margem.raw());
    return QStringLiteral("PE: ") + Demonstrativo_Valor2(Currency::fromRaw(raw)) + QLatin1Char('$');
}

QString TDemonstrativo::AvisoVendasRepetidas()
{
    return QStringLiteral("ATENCAO: mais de uma conta soma as vendas; as vendas foram somadas mais de uma vez.");
}

void TDemonstrativo::LerPlano()
{
    if (m_planoLido) {
        return;
    }
    QSqlQuery q = Demonstrativo_Exec(m_conexao,
                                     QStringLiteral("SELECT codContasCaixa, descricao, tipo, tipoLancamento, drgBase "
                                                    "FROM contas_caixa WHERE drg = 'S' ORDER BY codContasCaixa"),
                                     {});
    while (q.next()) {
        m_plano.append({q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toInt()});
    }
    m_planoLido = true;
}

QString TDemonstrativo::NaturezaConta(const QString &codigo)
{
    LerPlano();
    for (const TContaPlano &c : std::as_const(m_plano)) {
        if (c.Codigo == codigo) {
            return c.TipoLancamento;
        }
    }
    return QString();
}

QString TDemonstrativo::SomaLivroPorNatureza(const QString &natureza, QVariantList &valores)
{
    // A cash book's debit on a revenue account (a refund, a reversal) takes away what its credits
    // brought, and a credit on an expense account (money given back) lowers the expense: a sum
    // that ignored the kind counted both as the account's own, which is plainly wrong.
    if (natureza != QLatin1String("C") && natureza != QLatin1String("D")) {
        return QStringLiteral("COALESCE(SUM(l.valor), 0)");
    }
    valores.prepend(natureza);
    return QStringLiteral("COALESCE(SUM(IF(l.tipo = ?, l.valor, -l.valor)), 0)");
}

Currency TDemonstrativo::SomaFonte(const QString &codigo, const QDate &inicio, const QDate &fim, int drgBase,
                                   const QString &natureza)
{
    const QString chave = codigo + QLatin1Char('|') + QString::number(drgBase) + QLatin1Char('|') + natureza +
                          QLatin1Char('|') + inicio.toString(Qt::ISODate) + QLatin1Char('|') +
                          fim.toString(Qt::ISODate);
    if (drgBase == 3) {
        ContasVendas.insert(codigo);
    }
    if (const auto it = m_somas.constFind(chave); it != m_somas.constEnd()) {
        return it.value();
    }
    const Currency soma = SomaFonteLida(codigo, inicio, fim, drgBase, natureza);
    m_somas.insert(chave, soma);
    return soma;
}

Currency TDemonstrativo::SomaFonteLida(const QString &codigo, const QDate &inicio, const QDate &fim, int drgBase,
                                       const QString &natureza)
{
    const QDateTime de(inicio, QTime(0, 0, 0)), ate(fim, QTime(23, 59, 59));
    QString sql;
    QVariantList valores;
    switch (drgBase) {
    case 1:
        sql = QStringLiteral("SELECT COALESCE(SUM(valBaixa), 0) AS totalContas FROM contas AS c WHERE c.`status` <> "
                             "'C' AND %1 AND c.dtBaixa BETWEEN ? AND ?")
                  .arg(SQLContaPertence2(QStringLiteral("c.codContasCaixa"), QStringLiteral("?"), QStringLiteral("?")));
        valores = {codigo, codigo, de, ate};
        break;
    case 2:
        // An entry an account generated counts once that account is paid; the account is found by
        // its number, and entries made by hand (null or empty) count as they are.
        valores = {codigo, codigo, de, ate};
        sql = QStringLiteral("SELECT %3 AS totalContas FROM livro_caixa AS l LEFT JOIN contas "
                             "AS c ON (NOT (%1) AND c.idConta = CAST(l.docGerador AS UNSIGNED)) WHERE %2 AND "
                             "l.dtLancamento BETWEEN ? AND ? AND (c.idConta IS NULL OR c.`status` = 'P')")
                  .arg(SQLLancamentoManual(QStringLiteral("l.docGerador")),
                       SQLContaPertence2(QStringLiteral("l.codContasCaixa"), QStringLiteral("?"), QStringLiteral("?")),
                       SomaLivroPorNatureza(natureza, valores));
        break;
    case 3:
        sql = QStringLiteral("SELECT COALESCE(SUM(vTotal), 0) AS TotalVenda FROM vendas WHERE `status` = 'F' AND "
                             "dtVenda BETWEEN ? AND ?");
        valores = {inicio, fim};
        ContasVendas.insert(codigo);
        break;
    default:
        return Currency();
    }
    QSqlQuery q = Demonstrativo_Exec(m_conexao, sql, valores);
    return q.next() ? Demonstrativo_Valor(q.value(0)) : Currency();
}

Currency TDemonstrativo::TotalConta(const QString &codigo, TSecaoDRE secao, const QDate &inicio, const QDate &fim,
                                    int drgBase, const QString &tipoLancamento)
{
    LerPlano();
    const int nivel = NivelConta(codigo);
    bool temAbaixo = false;
    Currency soma;
    for (const TContaPlano &c : std::as_const(m_plano)) {
        if (c.Codigo == codigo || !ContaPertence(c.Codigo, codigo)) {
            continue;
        }
        temAbaixo = true;
        if (NivelConta(c.Codigo) == nivel + 1) {
            soma += TotalConta(c.Codigo, secao, inicio, fim, c.DrgBase, c.TipoLancamento);
        }
    }
    if (temAbaixo) {
        return soma;
    }
    const Currency v = SomaFonte(codigo, inicio, fim, drgBase, tipoLancamento);
    const bool inverte = (secao == TSecaoDRE::Receita && tipoLancamento == QLatin1String("D")) ||
                         (secao == TSecaoDRE::Despesa && tipoLancamento == QLatin1String("C"));
    return inverte ? -v : v;
}

int TDemonstrativo::Acrescenta(const QString &texto, int pai)
{
    Linhas.append({texto, pai});
    return int(Linhas.size()) - 1;
}

int TDemonstrativo::ProcuraPai(int no, int nivel) const
{
    while (Linhas.at(no).Pai >= 0) {
        if (NivelLinha(Linhas.at(no).Texto) == nivel) {
            return Linhas.at(no).Pai;
        }
        no = Linhas.at(no).Pai;
    }
    return no;
}

void TDemonstrativo::AdicionaLinha(const QString &codigo, const QString &descricao, Currency valor,
                                   const QString &tipoLancamento, const QString &tipo, TSecaoDRE secao)
{
    const bool parenteses = Demonstrativo_Parenteses(valor, tipoLancamento, secao);
    if (tipo == QLatin1String("L")) {
        (secao == TSecaoDRE::Receita ? cReceita : cDO) += valor;
    }
    const QString texto = LinhaConta(codigo, descricao, valor, parenteses);
    const int nivel = NivelLinha(texto);
    int pai = -1;
    if (!Linhas.isEmpty()) {
        const int ref = int(Linhas.size()) - 1;
        pai = NivelLinha(Linhas.at(ref).Texto) < nivel ? ref : ProcuraPai(ref, nivel);
    }
    Acrescenta(texto, pai);
}

TCustosVendas TDemonstrativo::CustosVendas(const QDate &inicio, const QDate &fim)
{
    QSqlQuery q = Demonstrativo_Exec(
        m_conexao,
        QStringLiteral(
            "SELECT ROUND(SUM(iv.qtde * iv.vAquisicao), 4) AS cmv, ROUND(SUM(iv.vTotal * (pr.pICMS / 100)), 4) AS "
            "vIcms, ROUND(SUM(iv.vTotal * (pr.pPIS / 100)), 4) AS vPis, ROUND(SUM(iv.vTotal * (pr.pCOFINS / 100)), 4) "
            "AS vCofins, ROUND(SUM(iv.vTotal * (pr.pIPI / 100)), 4) AS vIpi, ROUND(SUM(iv.vTotal * (ve.comissao / "
            "ve.vTotal)), 4) AS comissao, ROUND(SUM(iv.qtde * iv.vComissao3), 4) AS comissao3 FROM itens_vendas AS "
            "iv LEFT JOIN produtos AS pr ON (pr.idProduto = iv.idProduto) LEFT JOIN vendas AS ve ON (ve.idVenda = "
            "iv.idVenda) WHERE ve.`status` = 'F' AND ve.vTotal > 0 AND ve.dtVenda BETWEEN ? AND ?"),
        {inicio, fim});
    TCustosVendas c;
    if (q.next()) {
        c.Cmv = Demonstrativo_Valor(q.value(0));
        c.Icms = Demonstrativo_Valor(q.value(1));
        c.Pis = Demonstrativo_Valor(q.value(2));
        c.Cofins = Demonstrativo_Valor(q.value(3));
        c.Ipi = Demonstrativo_Valor(q.value(4));
        c.Comissao = Demonstrativo_Valor(q.value(5));
        c.Comissao3 = Demonstrativo_Valor(q.value(6));
    }
    return c;
}

bool TDemonstrativo::MontaDemonstrativo(const QDate &inicio, const QDate &fim)
{
    Linhas.clear();
    ContasVendas.clear();
    m_plano.clear();
    m_planoLido = false;
    m_somas.clear();
    LerPlano();
    auto secao = [&](TSecaoDRE s, const QString &tipoLancamento) {
        for (const TContaPlano &g : std::as_const(m_plano)) {
            if (g.TipoLancamento != tipoLancamento || g.Tipo != QLatin1String("S") ||
                g.Codigo.contains(QLatin1Char('.'))) {
                continue;
            }
            for (const TContaPlano &c : std::as_const(m_plano)) {
                if (ContaPertence(c.Codigo, g.Codigo)) {
                    AdicionaLinha(c.Codigo, c.Descricao,
                                  TotalConta(c.Codigo, s, inicio, fim, c.DrgBase, c.TipoLancamento), c.TipoLancamento,
                                  c.Tipo, s);
                }
            }
        }
    };
    cReceita = Currency();
    const int receitas = Acrescenta(LinhaResumo(QStringLiteral(" RECEITAS"), Currency()));
    secao(TSecaoDRE::Receita, QStringLiteral("C"));
    if (cReceita.isZero()) {
        Linhas.clear();
        return false;
    }
    Linhas[receitas].Texto = cReceita < Currency() ? LinhaResumoParenteses(QStringLiteral(" RECEITAS"), cReceita)
                                                   : LinhaResumo(QStringLiteral(" RECEITAS"), cReceita);
    const TCustosVendas v = CustosVendas(inicio, fim);
    Margem = cReceita - v.Cmv - v.Impostos() - v.Comissoes();
    Acrescenta(LinhaResumo(QStringLiteral("-CMV"), v.Cmv, true, cReceita));
    const int impostos = Acrescenta(LinhaResumo(QStringLiteral("-IMPOSTOS"), v.Impostos(), true, cReceita));
    Acrescenta(LinhaResumo(QStringLiteral("ICMS"), v.Icms, true, cReceita), impostos);
    Acrescenta(LinhaResumo(QStringLiteral("PIS"), v.Pis, true, cReceita), impostos);
    Acrescenta(LinhaResumo(QStringLiteral("COFINS"), v.Cofins, true, cReceita), impostos);
    Acrescenta(LinhaResumo(QStringLiteral("IPI"), v.Ipi, true, cReceita), impostos);
    const int comissao = Acrescenta(LinhaResumo(QStringLiteral("-COMISSAO"), v.Comissoes(), true, cReceita));
    Acrescenta(LinhaResumo(QStringLiteral("VENDEDORES"), v.Comissao, true, cReceita), comissao);
    Acrescenta(LinhaResumo(QStringLiteral("TERCEIROS"), v.Comissao3, true, cReceita), comissao);
    Acrescenta(LinhaResumo(QStringLiteral("=MAR. CONTRIBUICÃO"), Margem, true, cReceita));
    cDO = Currency();
    const int despesas = Acrescenta(QStringLiteral("VALORDESPESASOPERACIONAIS"));
    secao(TSecaoDRE::Despesa, QStringLiteral("D"));
    Linhas[despesas].Texto = cDO < Currency() ? LinhaResumoParenteses(QStringLiteral("-DESP OPERACIONAIS"), cDO)
                                              : LinhaResumo(QStringLiteral("-DESP OPERACIONAIS"), cDO);
    Lucro = Margem - cDO;
    Acrescenta(LinhaResumo(QStringLiteral("=LUCRO LIQUIDO"), Lucro));
    if (ContasVendas.size() > 1) {
        Acrescenta(AvisoVendasRepetidas());
    }
    PontoEquilibrio = TextoPontoEquilibrio(cDO, Margem, cReceita);
    return true;
}

int TDemonstrativo::MonthsBetween(const QDate &inicio, const QDate &fim)
{
    if (fim < inicio) {
        return 0;
    }
    int n = 12 * (fim.year() - inicio.year()) + (fim.month() - inicio.month());
    if (fim.day() <= inicio.day() && n > 0) {
        --n;
    }
    return n;
}

QList<TMesDRE> TDemonstrativo::MontaGrafico(QDate &inicio, QDate &fim)
{
    m_plano.clear();
    m_planoLido = false;
    m_somas.clear();
    LerPlano();
    inicio = QDate(inicio.year(), inicio.month(), 1);
    fim = QDate(fim.year(), fim.month(), fim.daysInMonth());
    const int n = MonthsBetween(inicio, fim);
    QList<TMesDRE> meses;
    for (int k = 0; k <= n; ++k) {
        const QDate de = inicio.addMonths(k), ate(de.year(), de.month(), de.daysInMonth());
        TMesDRE m;
        for (const TContaPlano &c : std::as_const(m_plano)) {
            if (c.Tipo != QLatin1String("L")) {
                continue;
            }
            if (c.TipoLancamento == QLatin1String("C")) {
                m.Receita += TotalConta(c.Codigo, TSecaoDRE::Receita, de, ate, c.DrgBase, c.TipoLancamento);
            } else if (c.TipoLancamento == QLatin1String("D")) {
                m.Despesas += TotalConta(c.Codigo, TSecaoDRE::Despesa, de, ate, c.DrgBase, c.TipoLancamento);
            }
        }
        const TCustosVendas v = CustosVendas(de, ate);
        m.Despesas += v.Cmv + v.Impostos() + v.Comissoes();
        m.Lucro = m.Receita - m.Despesas;
        m.Indice = k + 1;
        m.Mes = de.toString(QStringLiteral("MM/yyyy"));
        meses.append(m);
    }
    return meses;
}

QString TDemonstrativoGerencial::LinhaContaGerencial(const QString &codigo, const QString &descricao, Currency valor)
{
    const QString v = valor <= Currency(-1) ? QStringLiteral("-----") : Demonstrativo_Valor2(valor);
    return codigo.leftJustified(13) + descricao.left(30).leftJustified(30) + v.rightJustified(13);
}

QString TDemonstrativoGerencial::TextoLucratividade(Currency lucro, Currency receita)
{
    if (receita.isZero()) {
        return QStringLiteral("Lucratividade: - %");
    }
    const Currency p =
        Currency::fromRaw(Currency::roundedQuotient(__int128(lucro.raw()) * 100 * Currency::Scale, receita.raw()));
    return QStringLiteral("Lucratividade: ") + p.toBrazilian(3, false) + QStringLiteral(" %");
}

Currency TDemonstrativoGerencial::SomaFonteGerencial(const QString &codigo, const QString &secao, const QDate &inicio,
                                                     const QDate &fim, int drgBase)
{
    const QDateTime de(inicio, QTime(0, 0, 0)), ate(fim, QTime(23, 59, 59));
    const QString pertence =
        SQLContaPertence2(QStringLiteral("%1.codContasCaixa"), QStringLiteral("?"), QStringLiteral("?"));
    QString sql;
    QVariantList valores{codigo, codigo, de, ate};
    switch (drgBase) {
    case 1:
        // Revenue by launch, expenses by due date; open and paid alike at face value.
        sql = QStringLiteral("SELECT COALESCE(SUM(c.valor), 0) AS totalContas FROM contas AS c WHERE c.`status` <> 'C' "
                             "AND %1 AND c.%2 BETWEEN ? AND ?")
                  .arg(QString(pertence).replace(QStringLiteral("%1"), QStringLiteral("c")),
                       secao == QLatin1String("C") ? QStringLiteral("dtLancamento") : QStringLiteral("dtVencimento"));
        break;
    case 2: {
        // Signed by the account's own nature, the section's when the chart gives none.
        QString natureza = NaturezaConta(codigo);
        if (natureza.isEmpty()) {
            natureza = secao;
        }
        sql = QStringLiteral("SELECT %2 AS totalContas FROM livro_caixa AS l WHERE %1 AND "
                             "l.dtLancamento BETWEEN ? AND ?")
                  .arg(QString(pertence).replace(QStringLiteral("%1"), QStringLiteral("l")),
                       SomaLivroPorNatureza(natureza, valores));
        break;
    }
    case 3:
        sql = QStringLiteral("SELECT COALESCE(SUM(vTotal), 0) AS TotalVenda FROM vendas WHERE `status` = 'F' AND "
                             "dtVenda BETWEEN ? AND ?");
        valores = {inicio, fim};
        ContasVendas.insert(codigo);
        break;
    default:
        return Currency();
    }
    QSqlQuery q = Demonstrativo_Exec(m_conexao, sql, valores);
    return q.next() ? Demonstrativo_Valor(q.value(0)) : Currency();
}

Currency TDemonstrativoGerencial::TotalContaGerencial(const QString &codigo, const QString &secao, const QDate &inicio,
                                                      const QDate &fim, int drgBase)
{
    LerPlano();
    const int nivel = NivelConta(codigo);
    bool temAbaixo = false;
    Currency soma;
    for (const TContaPlano &c : std::as_const(m_plano)) {
        if (c.Codigo == codigo || !ContaPertence(c.Codigo, codigo)) {
            continue;
        }
        temAbaixo = true;
        if (NivelConta(c.Codigo) == nivel + 1) {
            soma += TotalContaGerencial(c.Codigo, secao, inicio, fim, c.DrgBase);
        }
    }
    return temAbaixo ? soma : SomaFonteGerencial(codigo, secao, inicio, fim, drgBase);
}

void TDemonstrativoGerencial::AdicionaLinhaGerencial(const QString &codigo, const QString &descricao, Currency valor,
                                                     const QString &secao, const QString &tipo)
{
    if (valor > Currency(-1) && tipo == QLatin1String("L")) {
        (secao == QLatin1String("C") ? cReceita : cDO) += valor;
    }
    const QString texto = LinhaContaGerencial(codigo, descricao, valor);
    const int nivel = NivelLinha(texto);
    int pai = -1;
    if (!Linhas.isEmpty()) {
        const int ref = int(Linhas.size()) - 1;
        pai = NivelLinha(Linhas.at(ref).Texto) < nivel ? ref : ProcuraPai(ref, nivel);
    }
    Acrescenta(texto, pai);
}

TDemonstrativoGerencial::TCustoGerencial TDemonstrativoGerencial::CustosGerencial(const QDate &inicio, const QDate &fim)
{
    QSqlQuery q = Demonstrativo_Exec(
        m_conexao,
        QStringLiteral("SELECT ROUND(SUM(iv.qtde * iv.vAquisicao), 4) AS cmv, ROUND(SUM(iv.vTotal * (pr.pImpVenda / "
                       "100)), 4) AS imposto, ROUND(SUM(iv.vTotal * (ve.comissao / ve.vTotal)), 4) AS comissao, "
                       "ROUND(SUM(iv.qtde * iv.vComissao3), 4) AS comissao3 FROM itens_vendas AS iv LEFT JOIN produtos "
                       "AS pr ON (pr.idProduto = iv.idProduto) LEFT JOIN vendas AS ve ON (ve.idVenda = iv.idVenda) "
                       "WHERE ve.`status` = 'F' AND ve.vTotal > 0 AND ve.dtVenda BETWEEN ? AND ?"),
        {inicio, fim});
    TCustoGerencial c;
    if (q.next()) {
        c.Cmv = Demonstrativo_Valor(q.value(0));
        c.Imposto = Demonstrativo_Valor(q.value(1));
        c.Comissao = Demonstrativo_Valor(q.value(2));
        c.Comissao3 = Demonstrativo_Valor(q.value(3));
    }
    return c;
}

bool TDemonstrativoGerencial::MontaGerencial(const QDate &inicio, const QDate &fim)
{
    Linhas.clear();
    ContasVendas.clear();
    m_plano.clear();
    m_planoLido = false;
    m_somas.clear();
    LerPlano();
    auto secao = [&](const QString &s) {
        for (const TContaPlano &c : std::as_const(m_plano)) {
            if (c.TipoLancamento == s) {
                AdicionaLinhaGerencial(c.Codigo, c.Descricao, TotalContaGerencial(c.Codigo, s, inicio, fim, c.DrgBase),
                                       s, c.Tipo);
            }
        }
    };
    cReceita = Currency();
    const int receitas = Acrescenta(LinhaResumo(QStringLiteral(" RECEITAS"), Currency()));
    secao(QStringLiteral("C"));
    if (cReceita.isZero()) {
        Linhas.clear();
        return false;
    }
    Linhas[receitas].Texto = LinhaResumo(QStringLiteral(" RECEITAS"), cReceita);
    const TCustoGerencial v = CustosGerencial(inicio, fim);
    Imposto = v.Imposto;
    Margem = cReceita - v.Cmv - v.Imposto - v.Comissao - v.Comissao3;
    Acrescenta(LinhaResumo(QStringLiteral("-CMV"), v.Cmv, true, cReceita));
    Acrescenta(LinhaResumo(QStringLiteral("-IMPOSTOS"), v.Imposto, true, cReceita));
    const int comissao = Acrescenta(LinhaResumo(QStringLiteral("-COMISSAO"), v.Comissao + v.Comissao3, true, cReceita));
    Acrescenta(LinhaResumo(QStringLiteral("VENDEDORES"), v.Comissao, true, cReceita), comissao);
    Acrescenta(LinhaResumo(QStringLiteral("TERCEIROS"), v.Comissao3, true, cReceita), comissao);
    Acrescenta(LinhaResumo(QStringLiteral("=MAR. CONTRIBUICÃO"), Margem, true, cReceita));
    cDO = Currency();
    const int despesas = Acrescenta(QStringLiteral("VALORDESPESASOPERACIONAIS"));
    secao(QStringLiteral("D"));
    Linhas[despesas].Texto = LinhaResumo(QStringLiteral("-DESP OPERACIONAIS"), cDO);
    Lucro = Margem - cDO;
    Acrescenta(LinhaResumo(QStringLiteral("=LUCRO LIQUIDO"), Lucro));
    if (ContasVendas.size() > 1) {
        Acrescenta(AvisoVendasRepetidas());
    }
    Lucratividade = TextoLucratividade(Lucro, cReceita);
    PontoEquilibrio = TextoPontoEquilibrio(cDO, Margem, cReceita);
    if (PontoEquilibrio.endsWith(QLatin1Char('$'))) {
        PontoEquilibrio.insert(PontoEquilibrio.size() - 1, QLatin1Char(' '));
    }
    return true;
}

QList<TMesDRE> TDemonstrativoGerencial::MontaGraficoGerencial(QDate &inicio, QDate &fim)
{
    m_plano.clear();
    m_planoLido = false;
    m_somas.clear();
    LerPlano();
    inicio = QDate(inicio.year(), inicio.month(), 1);
    fim = QDate(fim.year(), fim.month(), fim.daysInMonth());
    const int n = MonthsBetween(inicio, fim);
    QList<TMesDRE> meses;
    for (int k = 0; k <= n; ++k) {
        const QDate de = inicio.addMonths(k), ate(de.year(), de.month(), de.daysInMonth());
        TMesDRE m;
        for (const TContaPlano &c : std::as_const(m_plano)) {
            if (c.Tipo != QLatin1String("L")) {
                continue;
            }
            if (c.TipoLancamento == QLatin1String("C")) {
                m.Receita += TotalContaGerencial(c.Codigo, QStringLiteral("C"), de, ate, c.DrgBase);
            } else if (c.TipoLancamento == QLatin1String("D")) {
                m.Despesas += TotalContaGerencial(c.Codigo, QStringLiteral("D"), de, ate, c.DrgBase);
            }
        }
        const TCustoGerencial v = CustosGerencial(de, ate);
        m.Despesas += v.Cmv + v.Imposto + v.Comissao + v.Comissao3;
        m.Lucro = m.Receita - m.Despesas;
        m.Indice = k + 1;
        m.Mes = de.toString(QStringLiteral("MM/yyyy"));
        meses.append(m);
    }
    return meses;
}
