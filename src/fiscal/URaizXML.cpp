/*
 * Builds the XML of one Brazilian electronic invoice (NF-e, model 55, or NFC-e, model 65) from a
 * stored movement. Salvar and Montar both run Construir, which reads the movement, its items,
 * accounts and referenced documents, refuses codes outside their tables and fills one note in the
 * component, group by group; only Salvar also writes the file. The totals are summed from the
 * fields just written into each item, and the payments are then brought to the resulting total.
 * Validar and GetChaveNfe look at the note the last build left, so they come after it.
 * ConferirCodigosItensNFe applies the same item check without building a note.
 */
#include "fiscal/URaizXML.h"

#include "core/Exception.h"
#include "core/ProgramFolder.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UValidadores.h"
#include "core/uBLO.h"
#include "core/uCalculo.h"
#include "core/uCustomField.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UPastaPrivada.h"
#include "fiscal/URegimeICMS.h"
#include "fiscal/USchemasNFe.h"
#include "fiscal/uSqlParametros.h"
#include "fiscal/uValidarChave.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// vProd / q to ten places, rounded half up, when the stored unit price does not give vProd to
// the cent (both given with the money type's four places); empty when it does.
QString URaizXML_UnitarioExato(Currency vProd, Currency q, Currency valUn)
{
    // The stored price is tried first: q * valUn rounded to the cent against vProd. With 300 units
    // at 3.3333 and vProd 1000.00 the product is 999.99, so the longer price is needed; with 3
    // units and vProd 10.00 it is 9.9999, which rounds to 10.00, and the result is empty. A zero
    // or negative quantity also gives empty, which keeps the division below away from zero.
    if (q <= Currency() || vProd < Currency() || TCalculo::Arredondamento(q * valUn, -2) == vProd) {
        return QString();
    }
    // Both raw values carry the same factor, so it cancels in the quotient and only escala, ten
    // decimal places, remains. Adding q to twice the numerator and dividing by twice q rounds half
    // up: 1000.00 over 300 gives 33333333333, written as 3.3333333333. The product needs 128 bits,
    // since an amount of one million already passes the 64-bit range here.
    const __int128 escala = 10000000000LL;
    const __int128 num = __int128(vProd.raw()) * escala;
    const __int128 v = (2 * num + q.raw()) / (2 * __int128(q.raw()));
    const qint64 inteiro = qint64(v / escala);
    const qint64 fracao = qint64(v % escala);
    // The padding keeps the leading zeros of the fraction: 500000000 must read as .0500000000, not
    // as .5.
    return QString::number(inteiro) + QLatin1Char('.') + QString::number(fracao).rightJustified(10, QLatin1Char('0'));
}

// taxa % of valor rounded to the cent once, by the money type's ABNT rule (NBR 5891: an exact
// half goes to the even cent), as every other tax figure of the note (both given with the money
// type's four places).
Currency URaizXML_Percentual(Currency valor, Currency taxa)
{
    // valor x taxa / 100 in cents is the product of the raw values over 10^8.
    const qint64 centavos = Currency::roundedQuotient(__int128(valor.raw()) * taxa.raw(), 100000000LL);
    // Back from cents to the four places of the raw value. 200.00 at 13.45 % multiplies 2000000 by
    // 134500, which over 10^8 is 2690 cents, or 26.90; 0.50 at 5 % is 2.5 cents and goes to the
    // even 2.
    return Currency::fromRaw(centavos * (Currency::Scale / 100));
}

namespace P = uSqlParametros;

// The columns of one read, shared by its rows: a name finds its column as written or in lower
// case (the first column of a lower-case name wins); a name asked for is remembered. A closed
// read raises for a name it does not have.
class URaizXML_Colunas
{
public:
    // Duplicate names are settled here: the first column wins, and later ones of the same name,
    // whatever their case, cannot be reached. The movement's read lists mo.* before its aliases,
    // so a column of the movement would hide an alias of the same name.
    explicit URaizXML_Colunas(const QSqlRecord &r, bool fechada) : m_fechada(fechada)
    {
        for (int i = 0; i < r.count(); ++i) {
            const QString nome = r.fieldName(i);
            const QString minusculo = nome.toLower();
            if (!m_minusculos.contains(minusculo)) {
                m_minusculos.insert(minusculo, i);
                m_pedidos.insert(nome, i);
            }
        }
    }
    // Looks for the name as written first, then in lower case, and stores the answer under the
    // spelling asked for, so later rows skip the conversion. In an open read a missing name is
    // stored too, as -1; a closed read throws before storing it. The cache changes inside a const
    // method and is shared by the rows of the read, so those rows must not be queried from two
    // threads at once.
    int Indice(const QString &nome) const
    {
        const auto it = m_pedidos.constFind(nome);
        if (it != m_pedidos.constEnd()) {
            return *it;
        }
        const int i = m_minusculos.value(nome.toLower(), -1);
        if (i < 0 && m_fechada) {
            throw Exception(QStringLiteral("A leitura dos itens não traz a coluna %1.").arg(nome));
        }
        m_pedidos.insert(nome, i);
        return i;
    }

private:
    // True when a missing name must raise instead of reading as null.
    bool m_fechada = false;
    QHash<QString, int> m_minusculos;
    mutable QHash<QString, int> m_pedidos;
};

// One row read, its columns by name (see URaizXML_Colunas).
class URaizXML_Linha
{
public:
    URaizXML_Linha() = default;
    // Copies the values out, since q.next() moves on and the rows outlive the query. n must be the
    // column count the shared names were made from, or an index could pass the end of m_valores.
    URaizXML_Linha(const QSqlQuery &q, std::shared_ptr<const URaizXML_Colunas> colunas, int n)
        : m_colunas(std::move(colunas))
    {
        m_valores.reserve(n);
        for (int i = 0; i < n; ++i) {
            m_valores.append(q.value(i));
        }
    }
    // The value read; a null one for a column the read does not have.
    const QVariant &Valor(const QString &nome) const
    {
        // Shared null for a missing column. The reference returned points either here or into this
        // row's own values, so it must not be kept beyond the row.
        static const QVariant nulo;
        const int i = m_colunas ? m_colunas->Indice(nome) : -1;
        return i < 0 ? nulo : m_valores.at(i);
    }
    bool Nulo(const QString &nome) const { return Valor(nome).isNull(); }
    QString Texto(const QString &nome) const
    {
        const QVariant &v = Valor(nome);
        return v.isNull() ? QString() : v.toString();
    }
    // Null reads as zero, so a caller that must tell a missing amount from 0.00 asks Nulo. The
    // amount is parsed from text; the item statement casts its decimals to CHAR so that no double
    // comes between.
    Currency Moeda(const QString &nome) const
    {
        const QVariant &v = Valor(nome);
        return v.isNull() ? Currency() : Currency::fromSql(v.toString());
    }
    QDate Data(const QString &nome) const
    {
        const QVariant &v = Valor(nome);
        return v.isNull() ? QDate() : v.toDate();
    }
    QTime Hora(const QString &nome) const
    {
        const QVariant &v = Valor(nome);
        return v.isNull() ? QTime() : v.toTime();
    }

private:
    std::shared_ptr<const URaizXML_Colunas> m_colunas;
    QList<QVariant> m_valores;
};

using URaizXML_Linhas = QList<URaizXML_Linha>;

// The statement of the items: only the columns the builder reads, decimals as their text. The
// driver turns every decimal column into a double on the way, even when its text is asked for;
// the builder reads amounts from the text, exactly, so that work is spared.
const QString &URaizXML_SqlItens()
{
    // Built on the first call and kept, as the text does not depend on the movement; only :id is
    // bound.
    static const QString sql = [] {
        static const char *const textos[] = {"i.idItem",
                                             "i.idProduto",
                                             "i.tipo",
                                             "i.codCfop",
                                             "i.orig",
                                             "i.cstICMS",
                                             "i.cstIPI",
                                             "i.cstPIS",
                                             "i.cstCOFINS",
                                             "i.nAdicao",
                                             "i.nSeqAdic",
                                             "i.cFabricante",
                                             "i.veic_tpOperacao",
                                             "i.veic_chassi",
                                             "i.veic_codCor",
                                             "i.veic_descCor",
                                             "i.veic_potencia",
                                             "i.veic_cilindrada",
                                             "i.veic_numSerie",
                                             "i.veic_tpCombustivel",
                                             "i.veic_numMotor",
                                             "i.veic_anoModelo",
                                             "i.veic_anoFabricacao",
                                             "i.veic_tpPintura",
                                             "i.veic_tpVeiculo",
                                             "i.veic_especieVeiculo",
                                             "i.veic_codMarcaModelo",
                                             "i.veic_corDENETRAN",
                                             "i.veic_lotacao",
                                             "i.comb_cProdANP",
                                             "i.comb_CODIF",
                                             "i.infAdicionais",
                                             "i.cancelado",
                                             "p.nome",
                                             "p.un",
                                             "p.ncm",
                                             "p.cest",
                                             "p.codBarras",
                                             "n.codNcm AS ncmTabela",
                                             "s.produto AS produtoANP"};
        // A new amount column belongs in this list, a new code or text in the one above; the
        // closed read raises when the builder asks for a column in neither.
        static const char *const decimais[] = {"i.qtde",
                                               "i.valUn",
                                               "i.pesoLiquido",
                                               "i.pesoBruto",
                                               "i.valDesconto",
                                               "i.subTotal",
                                               "i.valFrete",
                                               "i.valSeguro",
                                               "i.valOutrasDespesas",
                                               "i.pRedICMS",
                                               "i.bcICMS",
                                               "i.pICMS",
                                               "i.vICMS",
                                               "i.bcIPI",
                                               "i.pIPI",
                                               "i.vIPI",
                                               "i.bcII",
                                               "i.vDespAdu",
                                               "i.vII",
                                               "i.vIOF",
                                               "i.pAgrICMSST",
                                               "i.pRedICMSST",
                                               "i.bcICMSST",
                                               "i.pICMSST",
                                               "i.vICMSST",
                                               "i.bcPIS",
                                               "i.pPIS",
                                               "i.vPIS",
                                               "i.bcCOFINS",
                                               "i.pCOFINS",
                                               "i.vCOFINS",
                                               "i.bcFCP",
                                               "i.pFCP",
                                               "i.vFCP",
                                               "i.bcFCPST",
                                               "i.pFCPST",
                                               "i.vFCPST",
                                               "i.bcFCPSTRet",
                                               "i.pFCPSTRet",
                                               "i.vFCPSTRet",
                                               "i.pFCPUFDest",
                                               "i.pICMSUFDest",
                                               "i.veic_cmt",
                                               "i.veic_distEntreEixos",
                                               "i.comb_pGLP",
                                               "i.comb_pGNn",
                                               "i.comb_pGNi",
                                               "i.comb_qTemp",
                                               "i.comb_qBCprod",
                                               "i.comb_vAliqProd",
                                               "i.comb_vCIDE",
                                               "n.pInternacional",
                                               "n.pNacional",
                                               "n.pEstadual",
                                               "n.pMunicipal"};
        QStringList colunas;
        for (const char *c : textos) {
            colunas << QString::fromLatin1(c);
        }
        for (const char *c : decimais) {
            const QString coluna = QString::fromLatin1(c);
            // mid(2) drops the table prefix, so i.qtde becomes CAST(i.qtde AS CHAR) AS qtde and
            // the builder finds it under its plain name. It relies on table aliases of one letter.
            colunas << QStringLiteral("CAST(%1 AS CHAR) AS %2").arg(coluna, coluna.mid(2));
        }
        // The left joins keep an item whose product, NCM or ANP code has no row; the builder sees
        // nulls and decides. NCM and ANP codes must be unique in their tables, since two matches
        // would put the item in the note twice. The order by idItem is what numbers the items of
        // the note.
        return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM itens i "
                              "LEFT JOIN produtos p ON p.idProduto = i.idProduto "
                              "LEFT JOIN ncm n ON n.codNcm = p.ncm "
                              "LEFT JOIN simp s ON s.comb_cProdANP = i.comb_cProdANP "
                              "WHERE i.idMovimentacao = :id ORDER BY i.idMovimentacao, i.idItem");
    }();
    return sql;
}

// The rows of a statement run. `fechada`: the statement names every column the builder asks for,
// and a column it does not name is a fault of the builder, raised as such.
URaizXML_Linhas URaizXML_LerLinhas(QSqlQuery &q, bool fechada)
{
    // The record's names once for the read, not once a row.
    const QSqlRecord registro = q.record();
    // One object of names serves all the rows and is held by shared pointer, so it lives as long
    // as the last row.
    const auto colunas = std::make_shared<const URaizXML_Colunas>(registro, fechada);
    const int n = registro.count();
    URaizXML_Linhas linhas;
    while (q.next()) {
        linhas.append(URaizXML_Linha(q, colunas, n));
    }
    return linhas;
}

// A read of a few rows: its values are literals of the field classes, so that it goes to the
// server once instead of being prepared, reset and executed in three round trips.
URaizXML_Linhas URaizXML_Ler(TConexao &conexao, const QString &sql)
{
    QSqlQuery q = P::NovaConsulta(conexao);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        throw EDatabaseError(BLO::ErrorText(q));
    }
    return URaizXML_LerLinhas(q, false);
}

// A read of many rows, prepared: the driver gives each value of a prepared statement directly,
// where the rows of a plain one have their column lengths counted again for every value read.
URaizXML_Linhas URaizXML_LerPreparado(TConexao &conexao, const QString &sql, qint64 id, bool fechada)
{
    QSqlQuery q = P::NovaConsulta(conexao);
    q.setForwardOnly(true);
    P::Preparar(q, sql);
    q.bindValue(QStringLiteral(":id"), P::Inteiro(id));
    P::Executar(q);
    return URaizXML_LerLinhas(q, fechada);
}

// A column's text as an integer; " <name> inválido" otherwise.
qint64 URaizXML_Inteiro(const QString &texto, const QString &nomeErro)
{
    // An empty or null column fails too, since an empty text is no integer. The message starts
    // with a space and the name given, as in " CstIPI inválido".
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok) {
        throw Exception(QStringLiteral(" ") + nomeErro + QStringLiteral(" inválido"));
    }
    return v;
}

// For optional columns: an empty, null or non-numeric text gives padrao, while a stored 0 is a
// number and stays 0. The difference matters for the card brand, where empty becomes 1 but 0 is
// refused.
qint64 URaizXML_InteiroOu(const QString &texto, qint64 padrao)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    return ok ? v : padrao;
}

// For registration numbers, phones and the CNAE, without the upper-casing that URaizXML_Documento
// adds.
QString URaizXML_SemMascara(const QString &texto)
{
    return RemoveSpecialChars(texto, true);
}

// A CNPJ as the layout takes it: the mask removed, letters kept in upper case.
QString URaizXML_Documento(const QString &texto)
{
    return RemoveSpecialChars(texto, true).toUpper();
}

// Pads to two digits and does not cut: 5 gives "05", 99 stays "99" and 100 stays "100", so a
// lookup in a table of two-digit codes also refuses longer numbers.
QString URaizXML_Dois(qint64 v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// A CEP of eight digits; empty when there is none.
QString URaizXML_Cep(const QString &texto)
{
    // The number loses its leading zeros and the padding gives them back: 01000-000 becomes
    // 1000000 and then 01000000. Text that is not a number, and zero, give an empty CEP.
    const qint64 v = URaizXML_InteiroOu(RemoveSpecialChars(texto, true), 0);
    return v > 0 ? QString::number(v).rightJustified(8, QLatin1Char('0')) : QString();
}

// Optional decimals of the layout hold no zero.
void URaizXML_DecOpc(TNoXML &no, const QString &nome, Currency v)
{
    if (!v.isZero()) {
        no.Dec(nome, v);
    }
}

// IPI codes as two-digit texts. The stored number is padded before the lookup, so a stored 1 is
// found as "01".
const QStringList &URaizXML_ListaIPI()
{
    static const QStringList l = {
        QStringLiteral("00"), QStringLiteral("49"), QStringLiteral("50"), QStringLiteral("99"), QStringLiteral("01"),
        QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("51"),
        QStringLiteral("52"), QStringLiteral("53"), QStringLiteral("54"), QStringLiteral("55")};
    return l;
}

// Codes accepted for PIS and COFINS, as two-digit texts. The stored text is compared unpadded, so
// "01" passes and "1" does not.
const QStringList &URaizXML_ListaPISCOFINS()
{
    static const QStringList l = [] {
        QStringList r;
        for (int c : {1,  2,  3,  4,  5,  6,  7,  8,  9,  49, 50, 51, 52, 53, 54, 55, 56,
                      60, 61, 62, 63, 64, 65, 66, 67, 70, 71, 72, 73, 74, 75, 98, 99}) {
            r << URaizXML_Dois(c);
        }
        return r;
    }();
    return l;
}

// The payment means the authority's table knows: the layout's field takes any two digits.
const QSet<int> &URaizXML_ListaTPag()
{
    static const QSet<int> l = {1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 90, 99};
    return l;
}

// Credit card, debit card and the dynamic PIX: the authority wants their card group.
bool URaizXML_ComGrupoCartao(int tPag)
{
    return tPag == 3 || tPag == 4 || tPag == 17;
}

// A PIX with no integration recorded was received outside the shop's automation.
int URaizXML_IntegracaoPix(int tipoIntegracao)
{
    return tipoIntegracao == 0 ? 2 : tipoIntegracao;
}

const QSet<int> &URaizXML_ListaBandeiras()
{
    static const QSet<int> l = {1, 2, 3, 4, 5, 6, 7, 8, 9, 99};
    return l;
}

// Fuels whose CST 60 is written in the substitution transfer group on an NF-e.
bool URaizXML_CombustivelRepasse(const QString &codigo)
{
    static const QSet<QString> l = [] {
        QSet<QString> r;
        for (const char *c :
             {"210203001", "220102001", "320101001", "320101002", "320102001", "320102002", "320102003", "320102005",
              "320103001", "320103002", "320201001", "320301001", "410101001", "410102001", "410103001", "420101004",
              "420101005", "420102004", "420102005", "420104001", "420105001", "420106001", "420106002", "420202001",
              "420301001", "420301002", "420301004", "430101004", "510101001", "510101002", "510102001", "510102002",
              "510103001", "510201001", "510201003", "510301001", "510301003", "820101003", "820101004", "820101005",
              "820101006", "820101025", "820101026", "820101027", "830101001"}) {
            r.insert(QString::fromLatin1(c));
        }
        for (int i = 11; i <= 22; ++i) {
            r.insert(QStringLiteral("8201010%1").arg(i));
        }
        for (int i = 30; i <= 34; ++i) {
            r.insert(QStringLiteral("8201010%1").arg(i));
        }
        return r;
    }();
    return l.contains(codigo.trimmed());
}

// Compares ignoring case but takes the state as given: blanks are not trimmed here, so the caller
// does it. An empty state matches nothing.
bool URaizXML_UFEm(const QString &uf, std::initializer_list<const char *> lista)
{
    for (const char *u : lista) {
        if (uf.compare(QLatin1String(u), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The share of the destination state by year.
Currency URaizXML_PartilhaAno(int ano)
{
    // Percent of the rate difference that goes to the destination state; the rest stays with the
    // origin. The default covers 2019 onwards, and also every other year not listed.
    switch (ano) {
    case 2015:
        return Currency(20);
    case 2016:
        return Currency(40);
    case 2017:
        return Currency(60);
    case 2018:
        return Currency(80);
    default:
        return Currency(100);
    }
}

// A decimal field of a group as written; 0 when the group or the field is missing.
Currency URaizXML_Escrito(const TNoXML *grupo, const QString &campo)
{
    // Reads back what was put into the group, so an amount comes with the decimals it was written
    // with rather than those of the column. A null group is allowed, which lets Somar ask without
    // testing each one.
    const QString texto = grupo ? grupo->Valor(campo) : QString();
    return texto.isEmpty() ? Currency() : Currency::fromSql(texto);
}

// The one group inside a tax group (ICMS00 in ICMS, PISAliq in PIS); none when it is empty.
const TNoXML *URaizXML_Subgrupo(const TNoXML *grupo)
{
    // front() on an empty list is undefined, hence the test. The result points into the note's
    // tree and is valid only while that group stands.
    return grupo && !grupo->TodosFilhos().empty() ? grupo->TodosFilhos().front().get() : nullptr;
}

// A payment type's description as xPag carries it: trimmed, inner runs of blanks as one, at
// most 60 characters.
QString URaizXML_DescricaoPagamento(const QString &descricao)
{
    // The last trim is for the cut: when the sixtieth character is a blank, left(60) would leave
    // it at the end.
    return descricao.simplified().left(60).trimmed();
}

// Running totals of the note, for the fields of ICMSTot. Construir calls Somar once per finished
// det, adds vTotTrib itself, and works out vNF after the last item. The amounts start at zero.
struct URaizXML_Totais
{
    Currency vBC, vICMS, vICMSDeson, vFCPUFDest, vICMSUFDest, vICMSUFRemet, vBCST, vST, vFCP, vFCPST, vFCPSTRet, vProd,
        vFrete, vSeg, vDesc, vII, vIPI, vIPIDevol, vPIS, vCOFINS, vOutro, vNF, vTotTrib;
    // Set by Construir when an item gets the ICMSUFDest group; decides whether the three
    // interstate totals are written.
    bool partilha = false;

    // Adds what one det carries in its product and tax groups.
    void Somar(const TNoXML &det)
    {
        // A group may be absent, as the IPI of an NFC-e, or carry no amounts, as the ICMS of a CST
        // 40. URaizXML_Escrito answers zero for these, so the sums need no branches by tax code.
        const auto v = URaizXML_Escrito;
        const TNoXML *prod = det.Filho(QStringLiteral("prod"));
        const TNoXML *imp = det.Filho(QStringLiteral("imposto"));
        // ICMS, PIS and COFINS each hold one subgroup whose name depends on the code, so it is
        // taken by position instead of by name.
        const TNoXML *icms = URaizXML_Subgrupo(imp ? imp->Filho(QStringLiteral("ICMS")) : nullptr);
        vBC += v(icms, QStringLiteral("vBC"));
        vICMS += v(icms, QStringLiteral("vICMS"));
        vICMSDeson += v(icms, QStringLiteral("vICMSDeson"));
        vBCST += v(icms, QStringLiteral("vBCST"));
        vST += v(icms, QStringLiteral("vICMSST"));
        vFCP += v(icms, QStringLiteral("vFCP"));
        vFCPST += v(icms, QStringLiteral("vFCPST"));
        vFCPSTRet += v(icms, QStringLiteral("vFCPSTRet"));
        vProd += v(prod, QStringLiteral("vProd"));
        vFrete += v(prod, QStringLiteral("vFrete"));
        vSeg += v(prod, QStringLiteral("vSeg"));
        vDesc += v(prod, QStringLiteral("vDesc"));
        vOutro += v(prod, QStringLiteral("vOutro"));
        if (!imp) {
            return;
        }
        // This local hides the member flag of the same name, which Somar does not set.
        const TNoXML *partilha = imp->Filho(QStringLiteral("ICMSUFDest"));
        vFCPUFDest += v(partilha, QStringLiteral("vFCPUFDest"));
        vICMSUFDest += v(partilha, QStringLiteral("vICMSUFDest"));
        vICMSUFRemet += v(partilha, QStringLiteral("vICMSUFRemet"));
        vII += v(imp->Filho(QStringLiteral("II")), QStringLiteral("vII"));
        // IPI counts only from IPITrib; under IPINT there is no vIPI and the sum is unchanged.
        vIPI += v(imp->Filho(QStringLiteral("IPI/IPITrib")), QStringLiteral("vIPI"));
        vIPIDevol += v(det.Filho(QStringLiteral("impostoDevol/IPI")), QStringLiteral("vIPIDevol"));
        vPIS += v(URaizXML_Subgrupo(imp->Filho(QStringLiteral("PIS"))), QStringLiteral("vPIS"));
        vCOFINS += v(URaizXML_Subgrupo(imp->Filho(QStringLiteral("COFINS"))), QStringLiteral("vCOFINS"));
    }
};

// The names of PIS or COFINS: the item's columns ("cst", "bc", "p", "v" + the name, the same as
// the rate and value fields) and its groups, made once.
struct URaizXML_Contribuicao
{
    // For PIS these read PIS, cstPIS, bcPIS, pPIS, vPIS, then PISAliq, PISQtde, PISNT and PISOutr.
    QString nome, cst, bc, p, v, aliq, qtde, nt, outr;
    explicit URaizXML_Contribuicao(const QString &n)
        : nome(n), cst(QStringLiteral("cst") + n), bc(QStringLiteral("bc") + n), p(QStringLiteral("p") + n),
          v(QStringLiteral("v") + n), aliq(n + QStringLiteral("Aliq")), qtde(n + QStringLiteral("Qtde")),
          nt(n + QStringLiteral("NT")), outr(n + QStringLiteral("Outr"))
    {
    }
};

const URaizXML_Contribuicao &URaizXML_PIS()
{
    static const URaizXML_Contribuicao t(QStringLiteral("PIS"));
    return t;
}

const URaizXML_Contribuicao &URaizXML_COFINS()
{
    static const URaizXML_Contribuicao t(QStringLiteral("COFINS"));
    return t;
}

// What the build decided about the note, for the items and the totals.
struct URaizXML_Contexto
{
    bool nfce = false;
    // 1 same state, 2 another state, 3 abroad; the ICMS sharing group needs 2.
    int idDest = 1;
    int indFinal = 1;
    // 1 with a state registration, 2 exempt, 9 not a contributor.
    int indIEDest = 9;
    bool saida = true;
    QString ufDest;
    // Year of the builder's clock, not of the emission date; picks the destination state's share.
    int ano = 0;
};

// The codes of one item against their tables, as the company's regime reads them: the first
// fault as "Item n: ..." (empty when the item passes). Run by the builder and, before a number is
// drawn, by the emission.
QString URaizXML_ConferirItem(const std::function<QString(const char *)> &texto, const Currency &vICMS,
                              const Currency &bcICMS)
{
    // texto gives a column of the item by name, so the same rules serve the builder's rows and the
    // plain query of ConferirCodigosItensNFe. The checks run in a fixed order and stop at the
    // first fault; the two amounts come apart because they are compared as money.
    const QString item = texto("idItem");
    const QString cst = texto("cstICMS").trimmed();
    bool ok = false;
    cst.toLongLong(&ok);
    if (!ok) {
        // ConferirCodigosItensNFe compares this text, leading space included, to replace it with a
        // message that names the item. Changing one without the other would lose that replacement.
        return (QStringLiteral(" CstICMS inválido"));
    }
    // Read as the company's regime keeps it: under CRT 3 origin and CST ("100"), else the CSOSN.
    const RegimeICMS::TCodigo codigo = RegimeICMS::Ler(Empresa.CRT, cst, texto("orig"));
    // Codes of the list that layout 4.00 has no ICMS group for.
    if (codigo.CST && (codigo.Codigo == QLatin1String("45") || codigo.Codigo == QLatin1String("80") ||
                       codigo.Codigo == QLatin1String("81"))) {
        return (QStringLiteral("Item %1: a situação tributária do ICMS \"%2\" não existe no leiaute 4.00 "
                               "da NF-e.")
                    .arg(item, cst));
    }
    if (!codigo.Valido) {
        return (RegimeICMS::Mensagem(item, codigo));
    }
    // The Simples Nacional (CRT 1, and its MEI's CRT 4) writes the CSOSN: a CST is refused (MOC rule
    // N12-10, rejection 590 "Informado CST para emissor do Simples Nacional"), so an item kept with
    // a CST from another regime is named before a number is drawn.
    if (codigo.CST && !RegimeICMS::UsaCST(Empresa.CRT)) {
        return QStringLiteral("Item %1: a situação tributária do ICMS \"%2\" é um CST, que a SEFAZ recusa do "
                              "Simples Nacional (CRT %3); informe o CSOSN.")
            .arg(item, cst)
            .arg(Empresa.CRT);
    }
    // A group that carries the ICMS with its base carries no value without the base.
    const int v = codigo.Numero();
    // These are codes whose group writes vBC beside vICMS. A CST 00 with vICMS 18.00 and base 0 is
    // refused, while a CST 40 passes with the same stored value because its group carries only
    // origin and code. A base without a value passes too.
    if ((v == 0 || v == 10 || v == 20 || v == 51 || v == 70 || v == 90 || v == 900) && !vICMS.isZero() &&
        bcICMS.isZero()) {
        return (
            QStringLiteral("Item %1: valor do ICMS sem base de cálculo na situação tributária \"%2\".").arg(item, cst));
    }
    const QString ipi = texto("cstIPI").trimmed();
    const qint64 vipi = ipi.toLongLong(&ok);
    // -1 means the item has no IPI and passes. A number is padded before the lookup, so 1 is found
    // as "01" and 7 is refused. Text that is no number passes here; the builder raises for it on
    // an NF-e and does not read it on an NFC-e.
    if (ok && vipi != -1 && (vipi < 0 || !URaizXML_ListaIPI().contains(URaizXML_Dois(vipi)))) {
        return (QStringLiteral("Item %1: situação tributária do IPI \"%2\" fora da tabela.").arg(item, ipi));
    }
    for (const char *col : {"cstPIS", "cstCOFINS"}) {
        const QString c = texto(col).trimmed();
        // Only an exact two-digit text passes. In the message, col + 3 skips "cst" and leaves PIS
        // or COFINS.
        if (!URaizXML_ListaPISCOFINS().contains(c)) {
            return (QStringLiteral("Item %1: situação tributária do %2 \"%3\" fora da tabela.")
                        .arg(item, QString::fromLatin1(col + 3), c));
        }
    }
    const QString cfop = texto("codCfop").trimmed();
    static const QRegularExpression formatoCfop(QStringLiteral("^[123567][0-9]{3}$"));
    // An empty CFOP passes this check, and Construir stops on it with its own message. Otherwise
    // four digits are needed and the first may not be 0, 4, 8 or 9: 5102 passes, 4102 does not.
    if (!cfop.isEmpty() && !formatoCfop.match(cfop).hasMatch()) {
        return QStringLiteral("Item %1: CFOP \"%2\" fora da tabela.").arg(item, cfop);
    }
    return {};
}

} // namespace

// ---- TLstContas ----

Currency TLstContas::GetTotalConta() const
{
    Currency t;
    for (const auto &c : *this) {
        t += c->Valor;
    }
    return t;
}

Currency TLstContas::GetAVistaConta() const
{
    // This method and GetAPrazoConta split the list by AVista, so together they add up to
    // GetTotalConta.
    Currency t;
    for (const auto &c : *this) {
        if (c->AVista) {
            t += c->Valor;
        }
    }
    return t;
}

Currency TLstContas::GetAPrazoConta() const
{
    Currency t;
    for (const auto &c : *this) {
        if (!c->AVista) {
            t += c->Valor;
        }
    }
    return t;
}

// Brings the accounts' sum to TotalNota, which must be set before the call. Three accounts of
// 33.33 against a note of 100.00 leave 0.01 to spread. An empty list is left alone, as no account
// could take the difference, and so is one that already matches.
void TLstContas::RatiarContas()
{
    if (isEmpty() || GetTotalConta() == TotalNota) {
        return;
    }
    TRateamento r;
    r.SetQtdeDecimais(-2);
    for (const auto &c : *this) {
        // The address is handed over, so the amounts are changed in the accounts themselves. The
        // list must stay as it is until Ratear returns.
        r.AddValor(&c->Valor);
    }
    r.Ratear(TotalNota - GetTotalConta());
}

// ---- TRaizXML ----

TRaizXML::TRaizXML(TConexao &aConector, TComponenteNFe *aACBrNFe) : FConector(&aConector)
{
    // bDestruirACBr records who owns the component. One passed in keeps its own settings and is
    // left alive by the destructor; the settings below are read only for one made here. The
    // connection is kept by address and must outlive this object.
    bDestruirACBr = false;
    if (aACBrNFe) {
        fACBrNFe = aACBrNFe;
        return;
    }
    fACBrNFe = new TComponenteNFe();
    bDestruirACBr = true;
    TConfiguracaoNFe &c = fACBrNFe->Configuracoes;
    c.SalvarArquivos = false;
    c.PastaSchemas = PastaSchemasNFe(aConector);
    // Falls back to 1 when the setting is no number. The note's own tpEmis field comes from the
    // movement, not from here.
    c.tpEmis = int(URaizXML_InteiroOu(CfgText(aConector, Cfg::InfoGeral_tpEmissao), 1));
    c.Modelo = 55;
    // Only a stored 0 selects layout 3.10; text that is no number falls back to 1 and gives 4.00.
    const qint64 versao = URaizXML_InteiroOu(CfgText(aConector, Cfg::NFe_VersaoNFe), 1);
    if (versao == 0) {
        c.Versao = QStringLiteral("3.10");
    } else {
        c.Versao = QStringLiteral("4.00");
    }
    c.RemoverAcentos = true;
    c.UF = Empresa.UF;
    c.Ambiente = Empresa.Ambiente;
}

TRaizXML::~TRaizXML()
{
    if (bDestruirACBr) {
        delete fACBrNFe;
    }
}

// Construir clears the list and leaves one note, so the first is the one built. Empty while the
// component holds no note.
QString TRaizXML::GetChaveNfe() const
{
    if (!fACBrNFe || fACBrNFe->NotasFiscais.isEmpty()) {
        return {};
    }
    return fACBrNFe->NotasFiscais.first().Chave();
}

// Checks the note already in the component, so Montar or Salvar has to run first. The outcome is
// returned, not thrown: HasError tells, and Value holds the messages only when something failed.
TReturnString TRaizXML::Validar()
{
    TReturnString r;
    r.Clear();
    QString erros;
    const bool ok = ValidarRegrasNFe(*fACBrNFe, erros);
    r.HasError = !ok;
    if (!ok) {
        r.Value = erros;
    }
    return r;
}

// An empty fPastaTemporaria lets the folder fall back to TEMP or the system's temporary folder.
// Each call creates the folder or checks the one that exists, and raises when it cannot be used.
QString TRaizXML::PastaSaida() const
{
    return PastaPrivadaDoUsuario(fPastaTemporaria, QStringLiteral("kelmora-nfe-"));
}

// Builds the note and writes the file, leaving its path in fFileName. True is the only value
// returned; a failure arrives as an exception whose text starts with the method's name and a
// carriage return.
bool TRaizXML::Salvar()
{
    try {
        Construir(true);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TRaizXML.Salvar\r") + P::Mensagem(e));
    }
    return true;
}

// Builds the note in memory only: PastaSaida is not called and fFileName ends up empty.
void TRaizXML::Montar()
{
    try {
        Construir(false);
    } catch (const std::exception &e) {
        // The message the emission has always shown for a note that cannot be built.
        throw Exception(QStringLiteral("TRaizXML.Salvar\r") + P::Mensagem(e));
    }
}

// Works in one pass: read, check, then write the groups in the order of the layout. The four table
// reads and the code checks come before the component's old note is cleared, so a refusal at that
// stage leaves the previous note in place. A later failure, as a missing CFOP or carrier, leaves a
// partial note there, so the component's note must not be used after an exception.
void TRaizXML::Construir(bool gravarArquivo)
{
    if (FMov < 1) {
        throw Exception(QStringLiteral("Informe a ID da movimentação."));
    }
    TConexao &cx = *FConector;
    const QString id = FieldValues::SqlLiteral(FMov);

    // The reads: movement, items, accounts, referenced documents.
    const URaizXML_Linhas movs = URaizXML_Ler(
        cx,
        QStringLiteral("SELECT mo.*, CASE UPPER(mo.especie) WHEN 'NFCE' THEN 1 ELSE 0 END AS modelo, ps.pais AS pais, "
                       "no.descricao AS natOp, ta.razaoSocial AS transportador, ta.cpfCnpj AS cpfCnpjTransp, "
                       "ta.rgIe AS rgIeTransp FROM movimentacao mo "
                       "LEFT JOIN pessoas ta ON ta.idPessoa = mo.IdTransportador "
                       "LEFT JOIN paises ps ON ps.codPais = mo.codPais "
                       "LEFT JOIN nat_op no ON no.idNatOp = mo.idNatOp "
                       "WHERE mo.idMovimentacao = ") +
            id + QStringLiteral(" ORDER BY mo.idMovimentacao"));
    // The movement is the only read that must find a row. Missing items, accounts or references
    // are accepted as empty lists.
    if (movs.isEmpty()) {
        throw Exception(QStringLiteral("Movimentação %1 não encontrada.").arg(FMov));
    }
    const URaizXML_Linha &mo = movs.first();
    // Closed read, so a misspelt item column stops the build rather than passing as an empty
    // value.
    const URaizXML_Linhas todosItens = URaizXML_LerPreparado(cx, URaizXML_SqlItens(), FMov, true);
    // Anything but "E", empty included, counts as an outgoing note. This also picks the accounts:
    // tipo C for outgoing, D for incoming.
    const bool saida = mo.Texto(QStringLiteral("modoMov")).toUpper() != QLatin1String("E");
    // AVista holds only for an account paid in full on the day it was entered; a null among the
    // columns compared cannot make it true and later reads as 0. The COALESCE on historico keeps
    // accounts without a history, since NULL NOT LIKE would drop them. An account without a
    // payment type gets tPag 1.
    const URaizXML_Linhas contasLidas = URaizXML_Ler(
        cx,
        QStringLiteral(
            "SELECT c.idConta, c.dtVencimento, c.valor, c.codTipoPg, c.NumeroControle, "
            "(c.status = 'P' AND c.valBaixa = c.valor AND DATE(c.dtBaixa) = DATE(c.dtLancamento)) AS AVista, "
            "COALESCE(t.tPag, 1) AS tPag, COALESCE(t.descricao, '') AS xPag, c.TipoIntegracao, c.CNPJRedeAdquirente, "
            "c.CodigoBandeira, c.NumeroAutorizacaoRede FROM contas c "
            "LEFT JOIN tipo_pg t ON t.codTipoPg = c.codTipoPg "
            "WHERE c.tpOrigem = 'MOV' AND c.idOrigem = ") +
            id + QStringLiteral(" AND COALESCE(c.historico, '') NOT LIKE '%RST:%' AND c.tipo = ") +
            FieldValues::SqlLiteral(saida ? QStringLiteral("C") : QStringLiteral("D")) +
            QStringLiteral(" ORDER BY c.idConta"));
    const URaizXML_Linhas refs = URaizXML_Ler(
        cx, QStringLiteral(
                "SELECT tipo, refNFe, cUF, dtEmissao, CNPJ, modelo, serie, nNF, nECF, nCOO FROM notas_referenciadas "
                "WHERE idMovimentacao = ") +
                id + QStringLiteral(" ORDER BY idNotasReferenciadas"));

    URaizXML_Contexto ctx;
    ctx.nfce = mo.Texto(QStringLiteral("modelo")) == QLatin1String("1");
    ctx.saida = saida;
    ctx.ano = (fRelogio ? fRelogio() : QDateTime::currentDateTime()).date().year();

    // Checks, in order.
    if (!ctx.nfce && mo.Texto(QStringLiteral("nomePessoa")).trimmed().isEmpty()) {
        // An NFC-e may go without a recipient, so the name is asked for only on an NF-e.
        throw Exception(QStringLiteral("Informe o destinatário/Remetente."));
    }
    if (mo.Nulo(QStringLiteral("idAidf"))) {
        throw Exception(QStringLiteral("Informe o AIDF."));
    }
    // The city code gives cUF, cMunFG and the state that is compared with the recipient's.
    if (Empresa.CodCidade.trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Informe a cidade do emitente."));
    }

    // Cancelled items are not billed: they stay out of det and of every total.
    URaizXML_Linhas itens;
    for (const URaizXML_Linha &i : todosItens) {
        // Null and blank count as not cancelled, the same rule as the COALESCE in
        // ConferirCodigosItensNFe.
        if (i.Texto(QStringLiteral("cancelado")).trimmed().toUpper() != QLatin1String("S")) {
            itens.append(i);
        }
    }

    // The accounts as payments: one per account on an NF-e; on an NFC-e one per payment type and
    // control number, whose other columns come from the group's first account by id.
    struct ContaLida
    {
        // Points into contasLidas, which must stay unchanged while contas is used.
        const URaizXML_Linha *linha;
        Currency valor;
    };
    QList<ContaLida> contas;
    {
        // Maps each group to its position in contas; a position stays right when append moves the
        // list, a pointer would not. Two NFC-e accounts of type 3 without a control number, 10.00
        // and 15.00, become one payment of 25.00.
        std::map<QString, int> grupos;
        for (const URaizXML_Linha &c : contasLidas) {
            if (ctx.nfce) {
                // The separator 0x1f keeps type 1 with number 23 apart from type 12 with number 3.
                // The mark 0x1e gives null its own group, apart from an empty control number.
                const QString chave =
                    c.Texto(QStringLiteral("codTipoPg")) + QChar(0x1f) +
                    (c.Nulo(QStringLiteral("NumeroControle")) ? QStringLiteral("\x1e")
                                                              : c.Texto(QStringLiteral("NumeroControle")));
                const auto it = grupos.find(chave);
                if (it != grupos.end()) {
                    contas[it->second].valor += c.Moeda(QStringLiteral("valor"));
                    continue;
                }
                grupos[chave] = int(contas.size());
            }
            contas.append({&c, c.Moeda(QStringLiteral("valor"))});
        }
    }

    // Codes outside their lists are refused before anything is built.
    for (const URaizXML_Linha &i : itens) {
        const QString erro = URaizXML_ConferirItem([&i](const char *c) { return i.Texto(QLatin1String(c)); },
                                                   i.Moeda(QStringLiteral("vICMS")), i.Moeda(QStringLiteral("bcICMS")));
        if (!erro.isEmpty()) {
            throw Exception(erro);
        }
    }
    // Grouped NFC-e payments are checked by their first account, whose id the messages give.
    for (const ContaLida &c : contas) {
        const QString conta = c.linha->Texto(QStringLiteral("idConta"));
        const int tPag = int(URaizXML_InteiroOu(c.linha->Texto(QStringLiteral("tPag")), 1));
        if (!URaizXML_ListaTPag().contains(tPag)) {
            throw Exception(QStringLiteral("Conta %1: forma de pagamento %2 fora da tabela.").arg(conta).arg(tPag));
        }
        // "Outros" names its means in xPag, 2 to 60 characters (NT 2020.006, field YA02a; the
        // authority refuses 99 without it, rejection 441): the payment type's description.
        if (tPag == 99 && URaizXML_DescricaoPagamento(c.linha->Texto(QStringLiteral("xPag"))).size() < 2) {
            throw Exception(QStringLiteral("Conta %1: a forma de pagamento %2 é \"99 - Outros\" e leva a sua "
                                           "descrição na nota; informe de 2 a 60 caracteres na descrição da forma "
                                           "de pagamento.")
                                .arg(conta, c.linha->Texto(QStringLiteral("codTipoPg")).trimmed()));
        }
        // Credit (3) and debit (4). An empty brand reads as 1, but a stored 0 fails the list. The
        // integration type has no such fallback: empty becomes 0 and is refused, unlike the PIX
        // below, where 0 turns into 2.
        if (tPag == 3 || tPag == 4) {
            const int band = int(URaizXML_InteiroOu(c.linha->Texto(QStringLiteral("CodigoBandeira")), 1));
            if (!URaizXML_ListaBandeiras().contains(band)) {
                throw Exception(QStringLiteral("Conta %1: bandeira do cartão %2 fora da tabela.").arg(conta).arg(band));
            }
            const int integ = int(URaizXML_InteiroOu(c.linha->Texto(QStringLiteral("TipoIntegracao")), 0));
            if (integ != 1 && integ != 2) {
                throw Exception(
                    QStringLiteral("Conta %1: informe o tipo de integração do cartão (1 ou 2).").arg(conta));
            }
        } else if (tPag == 17) {
            const int integ =
                URaizXML_IntegracaoPix(int(URaizXML_InteiroOu(c.linha->Texto(QStringLiteral("TipoIntegracao")), 0)));
            if (integ != 1 && integ != 2) {
                throw Exception(QStringLiteral("Conta %1: informe o tipo de integração do PIX (1 ou 2).").arg(conta));
            }
        }
    }

    // The numeric code: the stored key's when it is of the emission month (a note built again keeps
    // the key it was given), else drawn at random, never the note's number nor a code the
    // authority refuses (MOC rule B03-10, rejection 897): a code from the server and the clock
    // could be guessed, and two notes of the same second would share it.
    const QDate dtEmissao = mo.Data(QStringLiteral("dtEmissao"));
    const QTime hrEmissao = mo.Hora(QStringLiteral("hrEmissao"));
    // Read before the numeric code is settled, as the code is checked against this number; a
    // missing number stops the build here.
    const qint64 nNF = URaizXML_Inteiro(mo.Texto(QStringLiteral("numNF")), QStringLiteral("Número NF"));
    QString cNF;
    {
        const QString chave = mo.Texto(QStringLiteral("chaveNFe"));
        // In the 44-digit key, counted from zero, positions 2 to 5 are year and month and 35 to 42
        // the numeric code. For a note of March, a key with 2403 from position 2 has "03" at
        // position 4, so its code is kept if CodigoNumericoAceito takes it for this number. An
        // empty key fails the length test and gets a new code.
        if (chave.size() == 44 && chave.mid(4, 2) == dtEmissao.toString(QStringLiteral("MM")) &&
            CodigoNumericoAceito(chave.mid(35, 8), nNF)) {
            cNF = chave.mid(35, 8);
        } else {
            cNF = SortearCodigoNumerico(nNF);
        }
    }

    TConfiguracaoNFe &cfg = fACBrNFe->Configuracoes;
    if (bDestruirACBr) {
        // The builder's own holder checks the note by the movement's model.
        cfg.Modelo = ctx.nfce ? 65 : 55;
    }
    const bool v310 = cfg.Versao == QLatin1String("3.10");
    // The list is emptied first so that GetChaveNfe, which reads the first note, finds this one.
    fACBrNFe->NotasFiscais.clear();
    fACBrNFe->NotasFiscais.append(TNotaNFe(cfg.Versao));
    // nota refers into the list, so nothing may be appended or cleared until the build ends.
    TNotaNFe &nota = fACBrNFe->NotasFiscais.last();

    const QString ufEmpresa = Empresa.UF.trimmed().toUpper();
    const QString ufDest = mo.Texto(QStringLiteral("uf")).trimmed().toUpper();
    ctx.ufDest = ufDest;
    const QString codCidadeDest = mo.Texto(QStringLiteral("codcidade")).trimmed();
    // The first two digits of a city code are its state. An issuer at 3550308 and a recipient at
    // 3304557 compare 35 with 33 and give 2. The state is compared before "EX", and an NFC-e is
    // taken as a sale within the state without looking at the recipient.
    if (ctx.nfce || codCidadeDest.left(2) == Empresa.CodCidade.trimmed().left(2)) {
        ctx.idDest = 1;
    } else if (ufDest == QLatin1String("EX")) {
        ctx.idDest = 3;
    } else {
        ctx.idDest = 2;
    }
    const QString docDest = URaizXML_Documento(mo.Texto(QStringLiteral("cpfCnpj")));
    const QString rgIe = mo.Texto(QStringLiteral("rgIe"));
    const QString ieDest = URaizXML_SemMascara(rgIe);
    // Final consumer.
    if (ctx.nfce || ieDest.isEmpty()) {
        ctx.indFinal = 1;
    } else if (docDest.size() == 11) {
        // Eleven digits are a CPF: its registration must be valid for the recipient's state before
        // the buyer stops counting as final consumer. For a CNPJ the mere presence of one is
        // enough.
        ctx.indFinal = IsValidIE(ieDest, ufDest) ? 0 : 1;
    } else {
        ctx.indFinal = 0;
    }
    // The recipient's registration situation.
    if (ctx.nfce) {
        ctx.indIEDest = 9;
    } else if (!rgIe.trimmed().isEmpty() && rgIe.trimmed().toUpper() != QLatin1String("ISENTO")) {
        ctx.indIEDest = 1;
    } else if (IsValidCNPJ(docDest)) {
        // A company without a registration counts as exempt (2) when the movement has substitution
        // tax. Otherwise it is 9 inside the issuer's state and in the states listed, and 2
        // elsewhere. The value decides later whether the ICMS sharing group is written, which
        // needs 9.
        if (!mo.Moeda(QStringLiteral("valICMSST")).isZero()) {
            ctx.indIEDest = 2;
        } else if (ufDest == ufEmpresa) {
            ctx.indIEDest = 9;
        } else if (URaizXML_UFEm(ufDest, {"AM", "BA", "CE", "GO", "MG", "MS", "MT", "PA", "PE", "RN", "SE", "SP"})) {
            ctx.indIEDest = 9;
        } else {
            ctx.indIEDest = 2;
        }
    } else {
        ctx.indIEDest = 9;
    }

    // Identification.
    const int tpEmis = int(URaizXML_Inteiro(mo.Texto(QStringLiteral("tpEmissao")), QStringLiteral("Tipo de emissão")));
    const int finNFe = int(URaizXML_Inteiro(mo.Texto(QStringLiteral("finNFe")), QStringLiteral("Finalidade")));
    // The schema fixes the order of the elements, so the calls here and in the groups below follow
    // it; a field may not be moved just for neatness.
    TNoXML &ide = nota.Grupo(QStringLiteral("ide"));
    ide.Campo(QStringLiteral("cUF"), Empresa.CodCidade.trimmed().left(2).toInt())
        .Campo(QStringLiteral("cNF"), cNF)
        .Campo(QStringLiteral("natOp"), mo.Texto(QStringLiteral("natOp")));
    // Layout 4.00 has the payment indicator in detPag, so only 3.10 gets it here: 0 without
    // accounts, 1 with any.
    if (v310) {
        ide.Campo(QStringLiteral("indPag"), contas.isEmpty() ? 0 : 1);
    }
    ide.Campo(QStringLiteral("mod"), ctx.nfce ? 65 : 55)
        .Campo(QStringLiteral("serie"), URaizXML_Inteiro(mo.Texto(QStringLiteral("serie")), QStringLiteral("Série")))
        .Campo(QStringLiteral("nNF"), nNF);
    // The stored dates and times are the workstation's clock; the note gives them as the
    // issuer's state keeps its time (MOC, fields B09, B10 and B28: UTC with the offset of the
    // issuer's zone), whatever zone the workstation runs in.
    ide.Campo(QStringLiteral("dhEmi"), DataHoraNFe(QDateTime(dtEmissao, hrEmissao), ufEmpresa));
    if (!ctx.nfce) {
        // The NFC-e carries no exit date.
        ide.Campo(QStringLiteral("dhSaiEnt"), DataHoraNFe(QDateTime(mo.Data(QStringLiteral("dtMovimentacao")),
                                                                    mo.Hora(QStringLiteral("hrMovimentacao"))),
                                                          ufEmpresa));
    }
    // tpImp follows the model, 4 for the NFC-e and 1 for the NF-e. tpEmis is the movement's own,
    // while tpAmb is the component's setting.
    ide.Campo(QStringLiteral("tpNF"), saida ? 1 : 0)
        .Campo(QStringLiteral("idDest"), ctx.idDest)
        .Campo(QStringLiteral("cMunFG"), Empresa.CodCidade.trimmed().toLongLong())
        .Campo(QStringLiteral("tpImp"), ctx.nfce ? 4 : 1)
        .Campo(QStringLiteral("tpEmis"), tpEmis)
        .Campo(QStringLiteral("tpAmb"), cfg.Ambiente)
        .Campo(QStringLiteral("finNFe"), finNFe)
        .Campo(QStringLiteral("indFinal"), ctx.indFinal)
        .Campo(QStringLiteral("indPres"), 1)
        .Campo(QStringLiteral("procEmi"), 0);
    QString verProc = GetFileVersion();
    if (verProc.isEmpty()) {
        verProc = QStringLiteral("1.0");
    }
    ide.Campo(QStringLiteral("verProc"), verProc);
    // Contingency needs the moment it began and the reason. fDhContingencia wins when valid; then
    // comes the setting, tried with seconds, without seconds and as ISO; then the clock. The
    // reason likewise comes from fMotivoContingencia first and from the setting second.
    if (tpEmis != 1) {
        // Without the setting the moment comes from the builder's clock.
        const QString texto = CfgText(cx, Cfg::InfoGeral_dhEntradaContingencia, QString()).trimmed();
        QDateTime dh = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (!dh.isValid()) {
            dh = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy hh:mm"));
        }
        if (!dh.isValid()) {
            dh = QDateTime::fromString(texto, Qt::ISODate);
        }
        if (!dh.isValid()) {
            dh = fRelogio ? fRelogio() : QDateTime::currentDateTime();
        }
        if (fDhContingencia.isValid()) {
            dh = fDhContingencia;
        }
        ide.Campo(QStringLiteral("dhCont"), DataHoraNFe(dh, ufEmpresa))
            .Campo(QStringLiteral("xJust"), fMotivoContingencia.trimmed().isEmpty()
                                                ? CfgText(cx, Cfg::InfoGeral_motivoContingencia)
                                                : fMotivoContingencia.trimmed());
    }
    // Referenced documents.
    for (const URaizXML_Linha &r : refs) {
        TNoXML &ref = ide.Grupo(QStringLiteral("NFref"));
        // Types 1, 4 and 5 refer by access key, 2 to a paper note of model 01 described by its
        // fields, and 3 to a fiscal printer's coupon.
        const qint64 tipo = URaizXML_InteiroOu(r.Texto(QStringLiteral("tipo")), 0);
        if (tipo == 1 || tipo == 4 || tipo == 5) {
            ref.Campo(QStringLiteral("refNFe"), r.Texto(QStringLiteral("refNFe")).trimmed());
        } else if (tipo == 2) {
            TNoXML &nf = ref.Grupo(QStringLiteral("refNF"));
            nf.Campo(QStringLiteral("cUF"),
                     URaizXML_Inteiro(r.Texto(QStringLiteral("cUF")), QStringLiteral("UF da NF referenciada")))
                .Campo(QStringLiteral("AAMM"), r.Data(QStringLiteral("dtEmissao")).toString(QStringLiteral("yyMM")))
                .Campo(QStringLiteral("CNPJ"), URaizXML_Documento(r.Texto(QStringLiteral("CNPJ"))))
                .Campo(QStringLiteral("mod"), QStringLiteral("01"))
                .Campo(QStringLiteral("serie"),
                       URaizXML_Inteiro(r.Texto(QStringLiteral("serie")), QStringLiteral("Série da NF referenciada")))
                .Campo(QStringLiteral("nNF"),
                       URaizXML_Inteiro(r.Texto(QStringLiteral("nNF")), QStringLiteral("Número da NF referenciada")));
        } else if (tipo == 3) {
            ref.Grupo(QStringLiteral("refECF"))
                .Campo(QStringLiteral("mod"), QStringLiteral("2D"))
                .Campo(QStringLiteral("nECF"), r.Texto(QStringLiteral("nECF")))
                .Campo(QStringLiteral("nCOO"), r.Texto(QStringLiteral("nCOO")));
        }
    }

    // Issuer.
    const QString cnpjEmit = URaizXML_Documento(Empresa.CNPJ);
    TNoXML &emitente = nota.Grupo(QStringLiteral("emit"));
    emitente.Campo(QStringLiteral("CNPJ"), cnpjEmit).Campo(QStringLiteral("xNome"), Empresa.RazaoSocial);
    emitente.Grupo(QStringLiteral("enderEmit"))
        .Campo(QStringLiteral("xLgr"), Empresa.Logradouro)
        .Campo(QStringLiteral("nro"), Empresa.Numero)
        .Campo(QStringLiteral("xCpl"), Empresa.Complemento)
        .Campo(QStringLiteral("xBairro"), Empresa.Bairro)
        .Campo(QStringLiteral("cMun"), Empresa.CodCidade.trimmed().toLongLong())
        .Campo(QStringLiteral("xMun"), Empresa.Cidade)
        .Campo(QStringLiteral("UF"), ufEmpresa)
        .Campo(QStringLiteral("CEP"), URaizXML_Cep(Empresa.CEP))
        .Campo(QStringLiteral("cPais"), 1058)
        .Campo(QStringLiteral("xPais"), QStringLiteral("BRASIL"))
        .Campo(QStringLiteral("fone"), URaizXML_SemMascara(Empresa.Tel));
    emitente.Campo(QStringLiteral("IE"), IsValidCNPJ(cnpjEmit) ? URaizXML_SemMascara(Empresa.IE) : QString())
        .Campo(QStringLiteral("IEST"), mo.Texto(QStringLiteral("iest")).trimmed());
    const QString im = URaizXML_SemMascara(Empresa.IM);
    // The layout ties the CNAE to the municipal registration, so neither is written without the
    // IM.
    if (!im.isEmpty()) {
        emitente.Campo(QStringLiteral("IM"), im).Campo(QStringLiteral("CNAE"), URaizXML_SemMascara(Empresa.CNAE));
    }
    emitente.Campo(QStringLiteral("CRT"), Empresa.CRT);

    // Recipient: none when the movement names nobody (a counter sale stores an empty name).
    if (!mo.Texto(QStringLiteral("nomePessoa")).trimmed().isEmpty()) {
        TNoXML &dest = nota.Grupo(QStringLiteral("dest"));
        dest.Campo(docDest.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), docDest)
            .Campo(QStringLiteral("xNome"), mo.Texto(QStringLiteral("nomePessoa")));
        // An NF-e needs the address, so a city code that is no number stops the build. On an NFC-e
        // the address is optional and is written only when the code has its seven digits.
        if (!ctx.nfce || codCidadeDest.size() == 7) {
            TNoXML &end = dest.Grupo(QStringLiteral("enderDest"));
            end.Campo(QStringLiteral("xLgr"), mo.Texto(QStringLiteral("logradouro")))
                .Campo(QStringLiteral("nro"), mo.Texto(QStringLiteral("numero")))
                .Campo(QStringLiteral("xCpl"), mo.Texto(QStringLiteral("complemento")))
                .Campo(QStringLiteral("xBairro"), mo.Texto(QStringLiteral("bairro")))
                .Campo(QStringLiteral("cMun"),
                       URaizXML_Inteiro(codCidadeDest, QStringLiteral("Código da cidade do destinatário")))
                .Campo(QStringLiteral("xMun"), mo.Texto(QStringLiteral("cidade")))
                .Campo(QStringLiteral("UF"), ufDest)
                .Campo(QStringLiteral("CEP"), URaizXML_Cep(mo.Texto(QStringLiteral("cep"))));
            if (ctx.nfce) {
                end.Campo(QStringLiteral("cPais"), 1058).Campo(QStringLiteral("xPais"), QStringLiteral("BRASIL"));
            } else {
                end.Campo(QStringLiteral("cPais"), URaizXML_InteiroOu(mo.Texto(QStringLiteral("codPais")), 0))
                    .Campo(QStringLiteral("xPais"), mo.Texto(QStringLiteral("pais")));
            }
            end.Campo(QStringLiteral("fone"), URaizXML_SemMascara(mo.Texto(QStringLiteral("telefone"))));
        }
        dest.Campo(QStringLiteral("indIEDest"), ctx.indIEDest)
            .Campo(QStringLiteral("IE"), ctx.indIEDest == 1 ? ieDest : QString())
            .Campo(QStringLiteral("email"), mo.Texto(QStringLiteral("emial")).trimmed());
    }

    // Items.
    URaizXML_Totais tot;
    // Counts only the items kept, so the numbers run from 1 without gaps where cancelled items
    // were taken out.
    int nItem = 0;
    for (const URaizXML_Linha &i : itens) {
        const QString codCfop = i.Texto(QStringLiteral("codCfop")).trimmed();
        if (codCfop.isEmpty()) {
            throw Exception(QStringLiteral("Informe CFOP do item ") + i.Texto(QStringLiteral("idItem")));
        }
        TNoXML &det = nota.NovoItem(++nItem);
        TNoXML &prod = det.Grupo(QStringLiteral("prod"));
        const QString cProd = i.Texto(QStringLiteral("idProduto"));
        const QString xProd = i.Texto(QStringLiteral("nome"));
        const QString barras = i.Texto(QStringLiteral("codBarras")).trimmed();
        // A GTIN of a trade item, ISBN and ISSN included; "SEM GTIN" for the system's own codes and
        // GS1's restricted circulation (NT 2021.003: prefixes the authority refuses, 882).
        const QString cEAN = IsValidCEAN(barras) ? barras : (v310 ? QString() : QStringLiteral("SEM GTIN"));
        const Currency qCom = i.Moeda(QStringLiteral("qtde"));
        const Currency vUnCom = i.Moeda(QStringLiteral("valUn"));
        QString uTrib = i.Texto(QStringLiteral("un"));
        Currency qTrib = qCom;
        Currency vUnTrib = vUnCom;
        const QString tipoItem = i.Texto(QStringLiteral("tipo")).trimmed().toUpper();
        const QString cProdANP = i.Texto(QStringLiteral("comb_cProdANP")).trimmed();
        const bool combustivel = tipoItem == QLatin1String("C") || tipoItem == QLatin1String("G");
        const bool glp = combustivel && cProdANP == QLatin1String("210203001");
        // produtoANP comes from the join with simp, so it is empty when the code has no row there.
        if (combustivel && i.Texto(QStringLiteral("produtoANP")).trimmed().isEmpty()) {
            throw Exception(QStringLiteral("Informe o nome do produto ANP do código ") + cProdANP);
        }
        if (glp) {
            const Currency peso = i.Moeda(QStringLiteral("pesoLiquido"));
            if (peso <= Currency()) {
                throw Exception(QStringLiteral("Informe o peso líquido do produto ") + cProd + QStringLiteral(" - ") +
                                xProd);
            }
            uTrib = QStringLiteral("KG");
            // From sale units to kilos: 2 units of 13 kg at 104.00 become 26 kg at 8.00 each. The
            // test above also keeps the division away from a zero weight.
            qTrib = peso * qCom;
            vUnTrib = vUnCom / peso;
        }
        // vProd is the stored subtotal, not a new product of price and quantity; the unit price is
        // the one adapted to it.
        const Currency vProd = i.Moeda(QStringLiteral("subTotal"));
        const Currency vFrete = i.Moeda(QStringLiteral("valFrete"));
        const Currency vSeg = i.Moeda(QStringLiteral("valSeguro"));
        const Currency vDesc = i.Moeda(QStringLiteral("valDesconto"));
        const Currency vOutro = i.Moeda(QStringLiteral("valOutrasDespesas"));
        prod.Campo(QStringLiteral("cProd"), cProd)
            .Campo(QStringLiteral("cEAN"), cEAN)
            .Campo(QStringLiteral("xProd"), xProd)
            .Campo(QStringLiteral("NCM"), i.Texto(QStringLiteral("ncm")).trimmed())
            .Campo(QStringLiteral("CEST"), i.Texto(QStringLiteral("cest")).trimmed())
            .Campo(QStringLiteral("CFOP"), codCfop)
            .Campo(QStringLiteral("uCom"), i.Texto(QStringLiteral("un")))
            .Dec(QStringLiteral("qCom"), qCom);
        // A price per kilo times a weighed quantity: the unit price that gives vProd, to ten places.
        const QString vUnComExato = URaizXML_UnitarioExato(vProd, qCom, vUnCom);
        // Campo gets the ten-place price as text, because a Currency holds only four places.
        if (vUnComExato.isEmpty()) {
            prod.Dec(QStringLiteral("vUnCom"), vUnCom);
        } else {
            prod.Campo(QStringLiteral("vUnCom"), vUnComExato);
        }
        prod.Dec(QStringLiteral("vProd"), vProd)
            .Campo(QStringLiteral("cEANTrib"), cEAN)
            .Campo(QStringLiteral("uTrib"), uTrib)
            .Dec(QStringLiteral("qTrib"), qTrib);
        // For LPG vUnTrib is per kilo, so the exact price per sale unit would not fit qTrib.
        if (!glp && !vUnComExato.isEmpty()) {
            prod.Campo(QStringLiteral("vUnTrib"), vUnComExato);
        } else {
            prod.Dec(QStringLiteral("vUnTrib"), vUnTrib);
        }
        URaizXML_DecOpc(prod, QStringLiteral("vFrete"), vFrete);
        URaizXML_DecOpc(prod, QStringLiteral("vSeg"), vSeg);
        URaizXML_DecOpc(prod, QStringLiteral("vDesc"), vDesc);
        URaizXML_DecOpc(prod, QStringLiteral("vOutro"), vOutro);
        // 1 counts the item's value in the note's total, in line with Somar, which adds the vProd
        // of each det.
        prod.Campo(QStringLiteral("indTot"), 1);

        // Import declaration, shared by the movement's items.
        if (!mo.Texto(QStringLiteral("nDI")).trimmed().isEmpty()) {
            // The declaration is repeated on each item from the movement's columns; the addition
            // and its sequence are the item's own and must be integers.
            TNoXML &di = prod.Grupo(QStringLiteral("DI"));
            di.Campo(QStringLiteral("nDI"), mo.Texto(QStringLiteral("nDI")).trimmed())
                .Campo(QStringLiteral("dDI"), mo.Data(QStringLiteral("dDI")).toString(Qt::ISODate))
                .Campo(QStringLiteral("xLocDesemb"), mo.Texto(QStringLiteral("xLocDesemb")))
                .Campo(QStringLiteral("UFDesemb"), mo.Texto(QStringLiteral("UFDesemb")))
                .Campo(QStringLiteral("dDesemb"), mo.Data(QStringLiteral("dDesemb")).toString(Qt::ISODate))
                .Campo(QStringLiteral("tpViaTransp"),
                       URaizXML_Inteiro(mo.Texto(QStringLiteral("tpViaTransp")), QStringLiteral("tpViaTransp")));
            URaizXML_DecOpc(di, QStringLiteral("vAFRMM"), mo.Moeda(QStringLiteral("vAFRMM")));
            di.Campo(QStringLiteral("tpIntermedio"),
                     URaizXML_Inteiro(mo.Texto(QStringLiteral("tpIntermedio")), QStringLiteral("tpIntermedio")))
                .Campo(QStringLiteral("CNPJ"), cnpjEmit)
                .Campo(QStringLiteral("UFTerceiro"), ufEmpresa)
                .Campo(QStringLiteral("cExportador"), QStringLiteral("sem codigo"));
            di.Grupo(QStringLiteral("adi"))
                .Campo(QStringLiteral("nAdicao"),
                       URaizXML_Inteiro(i.Texto(QStringLiteral("nAdicao")), QStringLiteral("nAdicao")))
                .Campo(QStringLiteral("nSeqAdic"),
                       URaizXML_Inteiro(i.Texto(QStringLiteral("nSeqAdic")), QStringLiteral("nSeqAdic")))
                .Campo(QStringLiteral("cFabricante"), i.Texto(QStringLiteral("cFabricante")).trimmed());
        }

        // Vehicle.
        if (tipoItem == QLatin1String("V")) {
            const QString tpOp = i.Texto(QStringLiteral("veic_tpOperacao")).trimmed().toUpper();
            if (tpOp != QLatin1String("0") && tpOp != QLatin1String("1") && tpOp != QLatin1String("2") &&
                tpOp != QLatin1String("3")) {
                throw Exception(QStringLiteral(" veic_tpOperacao inválido"));
            }
            // Pads on the left with zeros and does not cut: colour code 12 becomes 0012, while a
            // text longer than n stays whole. An empty column comes out as n zeros.
            const auto pad = [&i](const char *col, int n) {
                return i.Texto(QString::fromLatin1(col)).trimmed().rightJustified(n, QLatin1Char('0'));
            };
            const auto inteiro = [&i](const char *col) {
                return URaizXML_Inteiro(i.Texto(QString::fromLatin1(col)), QString::fromLatin1(col));
            };
            // VIN, condVeic and tpRest are the same for every vehicle and are not read from the
            // item. tpVeic falls back to 00 when its column is no number, while anoMod, anoFab,
            // espVeic and lota raise.
            prod.Grupo(QStringLiteral("veicProd"))
                .Campo(QStringLiteral("tpOp"), tpOp)
                .Campo(QStringLiteral("chassi"), pad("veic_chassi", 17))
                .Campo(QStringLiteral("cCor"), pad("veic_codCor", 4))
                .Campo(QStringLiteral("xCor"), i.Texto(QStringLiteral("veic_descCor")))
                .Campo(QStringLiteral("pot"), i.Texto(QStringLiteral("veic_potencia")))
                .Campo(QStringLiteral("cilin"), i.Texto(QStringLiteral("veic_cilindrada")))
                .Campo(QStringLiteral("pesoL"), i.Moeda(QStringLiteral("pesoLiquido")).toPlain())
                .Campo(QStringLiteral("pesoB"), i.Moeda(QStringLiteral("pesoBruto")).toPlain())
                .Campo(QStringLiteral("nSerie"), pad("veic_numSerie", 9))
                .Campo(QStringLiteral("tpComb"), pad("veic_tpCombustivel", 2))
                .Campo(QStringLiteral("nMotor"), pad("veic_numMotor", 21))
                .Campo(QStringLiteral("CMT"), i.Moeda(QStringLiteral("veic_cmt")).toPlain())
                .Campo(QStringLiteral("dist"), i.Moeda(QStringLiteral("veic_distEntreEixos")).toPlain())
                .Campo(QStringLiteral("anoMod"), inteiro("veic_anoModelo"))
                .Campo(QStringLiteral("anoFab"), inteiro("veic_anoFabricacao"))
                .Campo(QStringLiteral("tpPint"), i.Texto(QStringLiteral("veic_tpPintura")).trimmed())
                .Campo(QStringLiteral("tpVeic"),
                       URaizXML_Dois(URaizXML_InteiroOu(i.Texto(QStringLiteral("veic_tpVeiculo")), 0)))
                .Campo(QStringLiteral("espVeic"), inteiro("veic_especieVeiculo"))
                .Campo(QStringLiteral("VIN"), QStringLiteral("N"))
                .Campo(QStringLiteral("condVeic"), 1)
                .Campo(QStringLiteral("cMod"), pad("veic_codMarcaModelo", 6))
                .Campo(QStringLiteral("cCorDENATRAN"), pad("veic_corDENETRAN", 2))
                .Campo(QStringLiteral("lota"), inteiro("veic_lotacao"))
                .Campo(QStringLiteral("tpRest"), 0);
        }

        // Fuel.
        if (combustivel) {
            TNoXML &comb = prod.Grupo(QStringLiteral("comb"));
            comb.Campo(QStringLiteral("cProdANP"), URaizXML_Inteiro(cProdANP, QStringLiteral("comb_cProdANP")))
                .Campo(QStringLiteral("descANP"), i.Texto(QStringLiteral("produtoANP")).trimmed());
            // The three percentages and vPart belong to LPG alone; vPart takes the price per kilo
            // worked out above, with two decimals.
            if (glp) {
                comb.Dec(QStringLiteral("pGLP"), i.Moeda(QStringLiteral("comb_pGLP")))
                    .Dec(QStringLiteral("pGNn"), i.Moeda(QStringLiteral("comb_pGNn")))
                    .Dec(QStringLiteral("pGNi"), i.Moeda(QStringLiteral("comb_pGNi")))
                    .Dec(QStringLiteral("vPart"), vUnTrib, 2);
            }
            comb.Campo(QStringLiteral("CODIF"), i.Texto(QStringLiteral("comb_CODIF")).trimmed());
            URaizXML_DecOpc(comb, QStringLiteral("qTemp"), i.Moeda(QStringLiteral("comb_qTemp")));
            comb.Campo(QStringLiteral("UFCons"), ctx.nfce ? ufEmpresa : ufDest);
            const Currency qBC = i.Moeda(QStringLiteral("comb_qBCprod"));
            const Currency aliq = i.Moeda(QStringLiteral("comb_vAliqProd"));
            const Currency cide = i.Moeda(QStringLiteral("comb_vCIDE"));
            // One amount other than zero is enough for the whole group, and then the zeros are
            // written with it.
            if (!qBC.isZero() || !aliq.isZero() || !cide.isZero()) {
                comb.Grupo(QStringLiteral("CIDE"))
                    .Dec(QStringLiteral("qBCProd"), qBC)
                    .Dec(QStringLiteral("vAliqProd"), aliq)
                    .Dec(QStringLiteral("vCIDE"), cide);
            }
        }

        // Taxes.
        TNoXML &imp = det.Grupo(QStringLiteral("imposto"));
        // Approximate tax burden, on outgoing items whose NCM has a row in the ncm table. CFOPs
        // starting with 3 or 7 use the international rate instead of the national one. A vProd of
        // 100.00 with 13.45 national, 18 state and 0 municipal gives 31.45. Without a row it stays
        // zero and the field is left out.
        Currency vTotTrib;
        if (saida && !i.Nulo(QStringLiteral("ncmTabela"))) {
            const bool internacional = codCfop.startsWith(QLatin1Char('3')) || codCfop.startsWith(QLatin1Char('7'));
            const Currency taxa =
                (internacional ? i.Moeda(QStringLiteral("pInternacional")) : i.Moeda(QStringLiteral("pNacional"))) +
                i.Moeda(QStringLiteral("pEstadual")) + i.Moeda(QStringLiteral("pMunicipal"));
            vTotTrib = URaizXML_Percentual(vProd, taxa);
        }
        URaizXML_DecOpc(imp, QStringLiteral("vTotTrib"), vTotTrib);

        const QString cstTexto = i.Texto(QStringLiteral("cstICMS")).trimmed();
        const RegimeICMS::TCodigo codigoIcms = RegimeICMS::Ler(Empresa.CRT, cstTexto, i.Texto(QStringLiteral("orig")));
        QString cst, csosn;
        // One of the two texts stays empty, and that decides below between the ICMS groups named
        // by CST and the ICMSSN groups.
        if (codigoIcms.CST) {
            cst = codigoIcms.Codigo;
        } else {
            csosn = codigoIcms.Codigo;
        }
        // Only an NF-e under CST 60 with a fuel of the list takes the ICMSST group; an NFC-e with
        // the same fuel goes to ICMS60.
        const bool repasse = !ctx.nfce && cst == QLatin1String("60") && !cProdANP.isEmpty() &&
                             URaizXML_InteiroOu(cProdANP, 0) != 0 && URaizXML_CombustivelRepasse(cProdANP);
        // The goods' origin is the item's own `orig` (table A of the CST, Ajuste SINIEF 07/05), under
        // every CRT: it decides the 4 % interstate rate of imported goods (Resolução do Senado
        // Federal 13/2012), so an imported item whose stored code reads "000" never leaves as
        // national. The stored code's own digit stands in only for an item without a valid origin.
        const QString origItem = i.Texto(QStringLiteral("orig")).trimmed();
        const qint64 orig = RegimeICMS::OrigemValida(origItem) ? origItem.toLongLong() : codigoIcms.Origem;
        const Currency bcICMS = i.Moeda(QStringLiteral("bcICMS"));
        const Currency pRedICMS = i.Moeda(QStringLiteral("pRedICMS"));
        Currency pICMS = i.Moeda(QStringLiteral("pICMS"));
        Currency vICMS = i.Moeda(QStringLiteral("vICMS"));
        // Under CSOSN 101 and 201 the same columns give the credit passed to the buyer, so they
        // are kept before 101 clears them. For 900 the own tax and the credit are written with the
        // same amounts.
        const Currency pCredSN = pICMS, vCredSN = vICMS;
        if (csosn == QLatin1String("101")) {
            pICMS = Currency();
            vICMS = Currency();
        }
        const Currency pMVAST = i.Moeda(QStringLiteral("pAgrICMSST"));
        const Currency pRedBCST = i.Moeda(QStringLiteral("pRedICMSST"));
        const Currency vBCST = i.Moeda(QStringLiteral("bcICMSST"));
        const Currency pICMSST = i.Moeda(QStringLiteral("pICMSST"));
        const Currency vICMSST = i.Moeda(QStringLiteral("vICMSST"));
        const Currency vBCFCP = i.Moeda(QStringLiteral("bcFCP")), pFCP = i.Moeda(QStringLiteral("pFCP")),
                       vFCP = i.Moeda(QStringLiteral("vFCP"));
        const Currency vBCFCPST = i.Moeda(QStringLiteral("bcFCPST")), pFCPST = i.Moeda(QStringLiteral("pFCPST")),
                       vFCPST = i.Moeda(QStringLiteral("vFCPST"));
        const Currency vBCFCPSTRet = i.Moeda(QStringLiteral("bcFCPSTRet")),
                       pFCPSTRet = i.Moeda(QStringLiteral("pFCPSTRet")),
                       vFCPSTRet = i.Moeda(QStringLiteral("vFCPSTRet"));

        TNoXML &icms = imp.Grupo(QStringLiteral("ICMS"));
        // The poverty fund goes out as a block of three: a rate or value other than zero brings
        // all of them, base included, while a base alone brings none.
        const auto fcp = [&](TNoXML &g) {
            if (!vFCP.isZero() || !pFCP.isZero()) {
                g.Dec(QStringLiteral("vBCFCP"), vBCFCP)
                    .Dec(QStringLiteral("pFCP"), pFCP)
                    .Dec(QStringLiteral("vFCP"), vFCP);
            }
        };
        // Substitution tax block. The margin and the base reduction are optional and skipped at
        // zero; base, rate and value are written even when zero.
        const auto st = [&](TNoXML &g) {
            g.Campo(QStringLiteral("modBCST"), 0);
            URaizXML_DecOpc(g, QStringLiteral("pMVAST"), pMVAST);
            URaizXML_DecOpc(g, QStringLiteral("pRedBCST"), pRedBCST);
            g.Dec(QStringLiteral("vBCST"), vBCST)
                .Dec(QStringLiteral("pICMSST"), pICMSST)
                .Dec(QStringLiteral("vICMSST"), vICMSST);
            if (!vFCPST.isZero() || !pFCPST.isZero()) {
                g.Dec(QStringLiteral("vBCFCPST"), vBCFCPST)
                    .Dec(QStringLiteral("pFCPST"), pFCPST)
                    .Dec(QStringLiteral("vFCPST"), vFCPST);
            }
        };
        // Tax already withheld earlier in the chain. The base and the values of the ICMS are
        // written as zero and the rate is the sum of both: 18 % of substitution plus 2 % of fund
        // give pST 20. destino adds the destination state's two fields, which only the ICMSST
        // group asks for.
        const auto retido = [&](TNoXML &g, bool destino) {
            g.Dec(QStringLiteral("vBCSTRet"), Currency())
                .Dec(QStringLiteral("pST"), pICMSST + pFCPSTRet)
                .Dec(QStringLiteral("vICMSSubstituto"), Currency())
                .Dec(QStringLiteral("vICMSSTRet"), Currency());
            if (!vFCPSTRet.isZero() || !pFCPSTRet.isZero()) {
                g.Dec(QStringLiteral("vBCFCPSTRet"), vBCFCPSTRet)
                    .Dec(QStringLiteral("pFCPSTRet"), pFCPSTRet)
                    .Dec(QStringLiteral("vFCPSTRet"), vFCPSTRet);
            }
            if (destino) {
                g.Dec(QStringLiteral("vBCSTDest"), Currency()).Dec(QStringLiteral("vICMSSTDest"), Currency());
            }
        };
        // Own ICMS for CST 10, 20, 51 and 70. reducao puts pRedBC before vBC, even at zero; CST 90
        // and CSOSN 900 have it after vBC and only when not zero, so they do not use this helper.
        const auto proprio = [&](TNoXML &g, bool reducao) {
            g.Campo(QStringLiteral("modBC"), 0);
            if (reducao) {
                g.Dec(QStringLiteral("pRedBC"), pRedICMS);
            }
            g.Dec(QStringLiteral("vBC"), bcICMS)
                .Dec(QStringLiteral("pICMS"), pICMS)
                .Dec(QStringLiteral("vICMS"), vICMS);
        };
        if (repasse) {
            TNoXML &g = icms.Grupo(QStringLiteral("ICMSST"));
            g.Campo(QStringLiteral("orig"), orig).Campo(QStringLiteral("CST"), QStringLiteral("60"));
            retido(g, true);
        } else if (!cst.isEmpty()) {
            // CSTs 41 and 50 share the group of 40; the others have one named after them. No
            // branch below adds fields for 40, 41 and 50, so they end with origin and code.
            const QString nomeGrupo = (cst == QLatin1String("41") || cst == QLatin1String("50"))
                                          ? QStringLiteral("ICMS40")
                                          : QStringLiteral("ICMS") + cst;
            TNoXML &g = icms.Grupo(nomeGrupo);
            g.Campo(QStringLiteral("orig"), orig).Campo(QStringLiteral("CST"), cst);
            if (cst == QLatin1String("00")) {
                g.Campo(QStringLiteral("modBC"), 0)
                    .Dec(QStringLiteral("vBC"), bcICMS)
                    .Dec(QStringLiteral("pICMS"), pICMS)
                    .Dec(QStringLiteral("vICMS"), vICMS);
                // Written apart from fcp because ICMS00 has no vBCFCP field in the layout.
                if (!vFCP.isZero() || !pFCP.isZero()) {
                    g.Dec(QStringLiteral("pFCP"), pFCP).Dec(QStringLiteral("vFCP"), vFCP);
                }
            } else if (cst == QLatin1String("10")) {
                proprio(g, false);
                fcp(g);
                st(g);
            } else if (cst == QLatin1String("20")) {
                proprio(g, true);
                fcp(g);
            } else if (cst == QLatin1String("30")) {
                st(g);
            } else if (cst == QLatin1String("51")) {
                proprio(g, true);
                fcp(g);
            } else if (cst == QLatin1String("60")) {
                retido(g, false);
            } else if (cst == QLatin1String("70")) {
                proprio(g, true);
                fcp(g);
                st(g);
            } else if (nomeGrupo == QLatin1String("ICMS90")) {
                g.Campo(QStringLiteral("modBC"), 0).Dec(QStringLiteral("vBC"), bcICMS);
                URaizXML_DecOpc(g, QStringLiteral("pRedBC"), pRedICMS);
                g.Dec(QStringLiteral("pICMS"), pICMS).Dec(QStringLiteral("vICMS"), vICMS);
                fcp(g);
                st(g);
            }
        } else {
            // Codes 102, 103, 300 and 400 carry no amounts and share one group, and 203 uses that
            // of 202. So CSOSN 400 gives the group ICMSSN102 with 400 inside it.
            const QString nomeGrupo = (csosn == QLatin1String("102") || csosn == QLatin1String("103") ||
                                       csosn == QLatin1String("300") || csosn == QLatin1String("400"))
                                          ? QStringLiteral("ICMSSN102")
                                      : csosn == QLatin1String("203") ? QStringLiteral("ICMSSN202")
                                                                      : QStringLiteral("ICMSSN") + csosn;
            TNoXML &g = icms.Grupo(nomeGrupo);
            g.Campo(QStringLiteral("orig"), orig).Campo(QStringLiteral("CSOSN"), csosn);
            if (csosn == QLatin1String("101")) {
                g.Dec(QStringLiteral("pCredSN"), pCredSN).Dec(QStringLiteral("vCredICMSSN"), vCredSN);
            } else if (csosn == QLatin1String("201")) {
                st(g);
                g.Dec(QStringLiteral("pCredSN"), pCredSN).Dec(QStringLiteral("vCredICMSSN"), vCredSN);
            } else if (nomeGrupo == QLatin1String("ICMSSN202")) {
                st(g);
            } else if (csosn == QLatin1String("500")) {
                retido(g, false);
            } else if (csosn == QLatin1String("900")) {
                g.Campo(QStringLiteral("modBC"), 0).Dec(QStringLiteral("vBC"), bcICMS);
                URaizXML_DecOpc(g, QStringLiteral("pRedBC"), pRedICMS);
                g.Dec(QStringLiteral("pICMS"), pICMS).Dec(QStringLiteral("vICMS"), vICMS);
                st(g);
                g.Dec(QStringLiteral("pCredSN"), pCredSN).Dec(QStringLiteral("vCredICMSSN"), vCredSN);
            }
        }

        // IPI. Model 65 carries no IPI group (MOC rule O01-10, rejection 742 "NFC-e com grupo do
        // IPI"), whatever code the product keeps for its NF-e.
        Currency vIPI;
        // -1 stands for no IPI group: stored as such on the item, or forced for an NFC-e, where
        // text that is no number is also ignored.
        const qint64 cstIPI =
            ctx.nfce ? -1 : URaizXML_Inteiro(i.Texto(QStringLiteral("cstIPI")), QStringLiteral("CstIPI"));
        if (cstIPI != -1) {
            const QString c = URaizXML_Dois(cstIPI);
            TNoXML &ipi = imp.Grupo(QStringLiteral("IPI"));
            ipi.Campo(QStringLiteral("cEnq"), QStringLiteral("999"));
            // Taxed codes carry base, rate and value; the rest go to IPINT with the code alone,
            // and a stored amount then stays out of the total, as Somar finds no vIPI.
            if (c == QLatin1String("00") || c == QLatin1String("49") || c == QLatin1String("50") ||
                c == QLatin1String("99")) {
                vIPI = i.Moeda(QStringLiteral("vIPI"));
                ipi.Grupo(QStringLiteral("IPITrib"))
                    .Campo(QStringLiteral("CST"), c)
                    .Dec(QStringLiteral("vBC"), i.Moeda(QStringLiteral("bcIPI")))
                    .Dec(QStringLiteral("pIPI"), i.Moeda(QStringLiteral("pIPI")))
                    .Dec(QStringLiteral("vIPI"), vIPI);
            } else {
                ipi.Grupo(QStringLiteral("IPINT")).Campo(QStringLiteral("CST"), c);
            }
        }

        // Import tax.
        Currency vII;
        // Only imports, with a CFOP starting with 3, carry the import tax, and there the group is
        // written even when its amounts are zero.
        if (codCfop.startsWith(QLatin1Char('3'))) {
            vII = i.Moeda(QStringLiteral("vII"));
            imp.Grupo(QStringLiteral("II"))
                .Dec(QStringLiteral("vBC"), i.Moeda(QStringLiteral("bcII")))
                .Dec(QStringLiteral("vDespAdu"), i.Moeda(QStringLiteral("vDespAdu")))
                .Dec(QStringLiteral("vII"), vII)
                .Dec(QStringLiteral("vIOF"), i.Moeda(QStringLiteral("vIOF")));
        }

        // PIS and COFINS.
        const auto contribuicao = [&](const URaizXML_Contribuicao &t) {
            // Picks the group by code: 01 and 02 a rate on the base, 03 an amount per quantity, 04
            // to 09 the code alone, the rest the general group. For 03 the bc column is written as
            // the quantity and the p column as the amount per unit. The codes were checked against
            // the table before the build, so toInt does not fail here.
            const QString c = i.Texto(t.cst).trimmed();
            const Currency vBC = i.Moeda(t.bc);
            const Currency p = i.Moeda(t.p);
            const Currency v = i.Moeda(t.v);
            TNoXML &g = imp.Grupo(t.nome);
            const int n = c.toInt();
            if (n == 1 || n == 2) {
                g.Grupo(t.aliq).Campo(QStringLiteral("CST"), c).Dec(QStringLiteral("vBC"), vBC).Dec(t.p, p).Dec(t.v, v);
            } else if (n == 3) {
                g.Grupo(t.qtde)
                    .Campo(QStringLiteral("CST"), c)
                    .Dec(QStringLiteral("qBCProd"), vBC)
                    .Dec(QStringLiteral("vAliqProd"), p)
                    .Dec(t.v, v);
            } else if (n >= 4 && n <= 9) {
                g.Grupo(t.nt).Campo(QStringLiteral("CST"), c);
            } else {
                g.Grupo(t.outr).Campo(QStringLiteral("CST"), c).Dec(QStringLiteral("vBC"), vBC).Dec(t.p, p).Dec(t.v, v);
            }
        };
        contribuicao(URaizXML_PIS());
        contribuicao(URaizXML_COFINS());

        // Sharing with the destination state.
        if (ctx.idDest == 2 && ctx.indFinal == 1 && ctx.indIEDest == 9) {
            // The sharing is due on a sale to another state when the buyer is a final consumer and
            // no contributor.
            const Currency pFCPUFDest = i.Moeda(QStringLiteral("pFCPUFDest"));
            const Currency pICMSUFDest = i.Moeda(QStringLiteral("pICMSUFDest"));
            // The interstate rate: 4 % on imported goods and those of import content (origins 1, 2,
            // 3 and 8, Resolução do Senado Federal 13/2012); 7 % from the South and the Southeast but
            // Espírito Santo to the North, Northeast, Centre-West and Espírito Santo (Resolução do
            // Senado Federal 22/1989); 12 % otherwise.
            const bool importado = orig == 1 || orig == 2 || orig == 3 || orig == 8;
            const bool sete = URaizXML_UFEm(ufEmpresa, {"MG", "RJ", "SP", "PR", "RS", "SC"}) &&
                              URaizXML_UFEm(ufDest, {"AC", "AM", "AP", "PA", "RO", "RR", "TO", "AL", "BA", "CE", "MA",
                                                     "PB", "PE", "PI", "RN", "SE", "DF", "GO", "MS", "MT", "ES"});
            // Imported goods come first, so 4 wins even between states that would give 7. National
            // goods from SP to BA give 7, from BA to SP 12.
            const Currency pInter = importado ? Currency(4) : sete ? Currency(7) : Currency(12);
            const Currency part = URaizXML_PartilhaAno(ctx.ano);
            const Currency vFCPUF = pFCPUFDest * bcICMS / Currency(100);
            Currency vUFDest, vUFRemet;
            // Without a destination rate the shares stay zero; otherwise the difference would turn
            // negative.
            if (pICMSUFDest > Currency()) {
                // dif keeps the percentage undivided; dividing by 10000 at the end undoes both
                // percentages at once. Base 1000.00, rates 18 and 12 and a share of 100: 6 x 1000
                // is 6000, times 100 over 10000 is 60.00 for the destination and 0 for the origin.
                // With the 80 of 2018 it would be 48.00 and 12.00.
                const Currency dif = (pICMSUFDest - pInter) * bcICMS;
                vUFDest = dif * part / Currency(10000);
                vUFRemet = dif * (Currency(100) - part) / Currency(10000);
            }
            imp.Grupo(QStringLiteral("ICMSUFDest"))
                .Dec(QStringLiteral("vBCUFDest"), bcICMS)
                .Dec(QStringLiteral("vBCFCPUFDest"), bcICMS)
                .Dec(QStringLiteral("pFCPUFDest"), pFCPUFDest)
                .Dec(QStringLiteral("pICMSUFDest"), pICMSUFDest)
                .Dec(QStringLiteral("pICMSInter"), pInter, 2)
                .Dec(QStringLiteral("pICMSInterPart"), part)
                .Dec(QStringLiteral("vFCPUFDest"), vFCPUF)
                .Dec(QStringLiteral("vICMSUFDest"), vUFDest)
                .Dec(QStringLiteral("vICMSUFRemet"), vUFRemet);
            tot.partilha = true;
        }
        det.Campo(QStringLiteral("infAdProd"), i.Texto(QStringLiteral("infAdicionais")).trimmed());

        // The item's share of the totals: the fields its own groups carry, as written, so that
        // each total is the sum the authority makes of the items (a stored value the item's
        // group has no field for, as the rate of a CST 40, adds nothing).
        tot.Somar(det);
        // Somar needs every group of the det in place, so a group added later would miss the
        // totals. vTotTrib is added here because Somar does not read it.
        tot.vTotTrib += vTotTrib;
    }
    // Only what is charged on top of the price is added; the item's own ICMS, PIS and COFINS are
    // inside vProd. Products 100.00, discount 10.00, substitution 5.00 and freight 8.00 give
    // 103.00.
    tot.vNF = tot.vProd - tot.vDesc - tot.vICMSDeson + tot.vST + tot.vFCPST + tot.vFrete + tot.vSeg + tot.vOutro +
              tot.vII + tot.vIPI + tot.vIPIDevol;

    // Totals.
    TNoXML &icmsTot = nota.Grupo(QStringLiteral("total")).Grupo(QStringLiteral("ICMSTot"));
    icmsTot.Dec(QStringLiteral("vBC"), tot.vBC)
        .Dec(QStringLiteral("vICMS"), tot.vICMS)
        .Dec(QStringLiteral("vICMSDeson"), tot.vICMSDeson);
    if (tot.partilha) {
        icmsTot.Dec(QStringLiteral("vFCPUFDest"), tot.vFCPUFDest)
            .Dec(QStringLiteral("vICMSUFDest"), tot.vICMSUFDest)
            .Dec(QStringLiteral("vICMSUFRemet"), tot.vICMSUFRemet);
    }
    icmsTot.Dec(QStringLiteral("vFCP"), tot.vFCP)
        .Dec(QStringLiteral("vBCST"), tot.vBCST)
        .Dec(QStringLiteral("vST"), tot.vST)
        .Dec(QStringLiteral("vFCPST"), tot.vFCPST)
        .Dec(QStringLiteral("vFCPSTRet"), tot.vFCPSTRet)
        .Dec(QStringLiteral("vProd"), tot.vProd)
        .Dec(QStringLiteral("vFrete"), tot.vFrete)
        .Dec(QStringLiteral("vSeg"), tot.vSeg)
        .Dec(QStringLiteral("vDesc"), tot.vDesc)
        .Dec(QStringLiteral("vII"), tot.vII)
        .Dec(QStringLiteral("vIPI"), tot.vIPI)
        .Dec(QStringLiteral("vIPIDevol"), tot.vIPIDevol)
        .Dec(QStringLiteral("vPIS"), tot.vPIS)
        .Dec(QStringLiteral("vCOFINS"), tot.vCOFINS)
        .Dec(QStringLiteral("vOutro"), tot.vOutro)
        .Dec(QStringLiteral("vNF"), tot.vNF);
    URaizXML_DecOpc(icmsTot, QStringLiteral("vTotTrib"), tot.vTotTrib);

    // Transport.
    TNoXML &transp = nota.Grupo(QStringLiteral("transp"));
    // 9 means no freight. An NFC-e keeps it, and an unknown or unreadable code on an NF-e falls
    // back to it.
    int modFrete = 9;
    if (!ctx.nfce) {
        modFrete = int(URaizXML_InteiroOu(mo.Texto(QStringLiteral("modFrete")), 9));
        if (modFrete < 0 || modFrete > 4) {
            modFrete = 9;
        }
    }
    transp.Campo(QStringLiteral("modFrete"), modFrete);
    // Codes 0 to 2 need a carrier, so its document is required; 3 and 4, own transport, pass
    // without it.
    if (modFrete <= 2 && mo.Texto(QStringLiteral("cpfCnpjTransp")).trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Informe os dados do Transportador"));
    }
    if (modFrete != 9) {
        const QString docTransp = URaizXML_Documento(mo.Texto(QStringLiteral("cpfCnpjTransp")));
        transp.Grupo(QStringLiteral("transporta"))
            .Campo(docTransp.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), docTransp)
            .Campo(QStringLiteral("xNome"), mo.Texto(QStringLiteral("transportador")).trimmed())
            .Campo(QStringLiteral("IE"), URaizXML_SemMascara(mo.Texto(QStringLiteral("rgIeTransp"))))
            .Campo(QStringLiteral("xEnder"), mo.Texto(QStringLiteral("enderecoTransp")).trimmed())
            .Campo(QStringLiteral("xMun"), mo.Texto(QStringLiteral("cidadeTransp")).trimmed())
            .Campo(QStringLiteral("UF"), mo.Texto(QStringLiteral("UfTransp")).trimmed());
        // Once there is freight the number of volumes must be an integer, so an empty column stops
        // the build.
        TNoXML &vol = transp.Grupo(QStringLiteral("vol"));
        vol.Campo(QStringLiteral("qVol"),
                  URaizXML_Inteiro(mo.Texto(QStringLiteral("qtdeVolumes")), QStringLiteral("qtdeVolumes")))
            .Campo(QStringLiteral("esp"), mo.Texto(QStringLiteral("especieVolumes")).trimmed())
            .Campo(QStringLiteral("marca"), mo.Texto(QStringLiteral("marcaVolumes")).trimmed())
            .Campo(QStringLiteral("nVol"), mo.Texto(QStringLiteral("numeracaoVolumes")).trimmed());
        URaizXML_DecOpc(vol, QStringLiteral("pesoL"), mo.Moeda(QStringLiteral("pesoL")));
        URaizXML_DecOpc(vol, QStringLiteral("pesoB"), mo.Moeda(QStringLiteral("pesoB")));
    }

    // Payments.
    TLstContas lista;
    for (const ContaLida &c : contas) {
        // A new object per payment, so that spreading a difference changes these amounts and not
        // the ones read.
        auto conta = std::make_shared<TConta>();
        const URaizXML_Linha &l = *c.linha;
        conta->DtVencimento = l.Data(QStringLiteral("dtVencimento"));
        conta->Valor = c.valor;
        conta->AVista = URaizXML_InteiroOu(l.Texto(QStringLiteral("AVista")), 0) != 0;
        conta->TipoPagamento = int(URaizXML_InteiroOu(l.Texto(QStringLiteral("tPag")), 1));
        conta->TipoIntegracao = int(URaizXML_InteiroOu(l.Texto(QStringLiteral("TipoIntegracao")), 0));
        conta->CNPJAdquirente = URaizXML_Documento(l.Texto(QStringLiteral("CNPJRedeAdquirente")));
        conta->CodigoBandeira = int(URaizXML_InteiroOu(l.Texto(QStringLiteral("CodigoBandeira")), 1));
        conta->NumeroAutorizacao = l.Texto(QStringLiteral("NumeroAutorizacaoRede")).trimmed();
        conta->Descricao = URaizXML_DescricaoPagamento(l.Texto(QStringLiteral("xPag")));
        lista.append(conta);
    }
    TNoXML *cobr = nullptr;
    if (!lista.isEmpty()) {
        // Both amounts are needed before the comparison below, and RatiarContas takes TotalNota as
        // its target. If the note totals 100.00 and the accounts 99.98, the 0.02 is spread over
        // the payments, so it must happen before dup and detPag are written from them.
        lista.TotalDesconto = tot.vDesc;
        lista.TotalNota = tot.vNF;
        if (lista.GetLiquidoNota() != lista.GetTotalConta()) {
            lista.RatiarContas();
        }
        // Billing belongs to the NF-e. Its nFat is the movement's id, and the instalments are
        // numbered 001, 002 and so on in account order.
        if (!ctx.nfce) {
            cobr = &nota.Grupo(QStringLiteral("cobr"));
            cobr->Grupo(QStringLiteral("fat"))
                .Campo(QStringLiteral("nFat"), QString::number(FMov))
                .Dec(QStringLiteral("vOrig"), lista.GetBrutoNota())
                .Dec(QStringLiteral("vDesc"), lista.TotalDesconto)
                .Dec(QStringLiteral("vLiq"), lista.GetLiquidoNota());
            int n = 0;
            for (const auto &c : lista) {
                cobr->Grupo(QStringLiteral("dup"))
                    .Campo(QStringLiteral("nDup"), QString::number(++n).rightJustified(3, QLatin1Char('0')))
                    .Campo(QStringLiteral("dVenc"),
                           c->DtVencimento.isValid() ? c->DtVencimento.toString(Qt::ISODate) : QString())
                    .Dec(QStringLiteral("vDup"), c->Valor);
            }
        }
    }
    // The payment group is written for every note. Accounts give one detPag each; without them an
    // adjustment or return note (finNFe 3 or 4) says 90, no payment, with zero, and another note
    // is taken as paid in cash for its whole total.
    TNoXML &pag = nota.Grupo(QStringLiteral("pag"));
    if (!lista.isEmpty()) {
        for (const auto &c : lista) {
            TNoXML &d = pag.Grupo(QStringLiteral("detPag"));
            d.Campo(QStringLiteral("indPag"), c->AVista ? 0 : 1)
                .Campo(QStringLiteral("tPag"), URaizXML_Dois(c->TipoPagamento));
            if (c->TipoPagamento == 99) {
                d.Campo(QStringLiteral("xPag"), c->Descricao);
            }
            d.Dec(QStringLiteral("vPag"), c->Valor);
            // PIX is tested before URaizXML_ComGrupoCartao, which also accepts 17; the other order
            // would write a card brand for it.
            if (c->TipoPagamento == 17) {
                // A PIX has no card brand: the institution and the transaction's identifier.
                d.Grupo(QStringLiteral("card"))
                    .Campo(QStringLiteral("tpIntegra"), URaizXML_IntegracaoPix(c->TipoIntegracao))
                    .Campo(QStringLiteral("CNPJ"), c->CNPJAdquirente)
                    .Campo(QStringLiteral("cAut"), c->NumeroAutorizacao);
            } else if (URaizXML_ComGrupoCartao(c->TipoPagamento)) {
                d.Grupo(QStringLiteral("card"))
                    .Campo(QStringLiteral("tpIntegra"), c->TipoIntegracao)
                    .Campo(QStringLiteral("CNPJ"), c->CNPJAdquirente)
                    .Campo(QStringLiteral("tBand"), URaizXML_Dois(c->CodigoBandeira))
                    .Campo(QStringLiteral("cAut"), c->NumeroAutorizacao);
            }
        }
    } else if (finNFe == 3 || finNFe == 4) {
        pag.Grupo(QStringLiteral("detPag"))
            .Campo(QStringLiteral("tPag"), QStringLiteral("90"))
            .Dec(QStringLiteral("vPag"), Currency());
    } else {
        pag.Grupo(QStringLiteral("detPag"))
            .Campo(QStringLiteral("tPag"), QStringLiteral("01"))
            .Dec(QStringLiteral("vPag"), tot.vNF);
    }

    // Additional information.
    nota.Grupo(QStringLiteral("infAdic"))
        .Campo(QStringLiteral("infAdFisco"), mo.Texto(QStringLiteral("infAdFisco")).trimmed())
        .Campo(QStringLiteral("infCpl"), mo.Texto(QStringLiteral("infCpl")).trimmed());

    // Export.
    const QString ufSaida = mo.Texto(QStringLiteral("UFSaidaPais")).trimmed();
    const QString locExporta = mo.Texto(QStringLiteral("xLocExporta")).trimmed();
    if (!ufSaida.isEmpty() && !locExporta.isEmpty()) {
        nota.Grupo(QStringLiteral("exporta"))
            .Campo(QStringLiteral("UFSaidaPais"), ufSaida)
            .Campo(QStringLiteral("xLocExporta"), locExporta)
            .Campo(QStringLiteral("xLocDespacho"), mo.Texto(QStringLiteral("xLocDespacho")).trimmed());
    }

    // Responsible technician.
    if (URaizXML_UFEm(ufEmpresa, {"PE", "TO", "SC", "PR", "MS", "AM"})) {
        // Only issuers in these states get the group; its contents come from the settings, not
        // from the movement.
        const auto cfgTexto = [&cx](const Cfg::TConfigEntry &entrada) { return CfgText(cx, entrada).trimmed(); };
        nota.Grupo(QStringLiteral("infRespTec"))
            .Campo(QStringLiteral("CNPJ"), URaizXML_Documento(cfgTexto(Cfg::NFe_RespTecCNPJ)))
            .Campo(QStringLiteral("xContato"), cfgTexto(Cfg::NFe_RespTecContato))
            .Campo(QStringLiteral("email"), cfgTexto(Cfg::NFe_RespTecEmail))
            .Campo(QStringLiteral("fone"), URaizXML_SemMascara(cfgTexto(Cfg::NFe_RespTecFone)));
    }

    // The key from the identification, then the file.
    QString erro;
    // The key is made from fields written above, so it comes after them, and the file name below
    // needs it.
    if (!nota.GerarChave(erro)) {
        throw Exception(erro);
    }
    // Emptied before the file is written and set only after the rename, so Montar and a failed
    // write both leave it empty.
    fFileName.clear();
    if (!gravarArquivo) {
        return;
    }
    // The name is the key, so building a note again with the same key replaces its own file.
    const QString arquivo = PastaSaida() + QLatin1Char('/') + nota.Chave() + QStringLiteral("-nfe.xml");
    // A temporary file of the folder renamed over the name: a reader sees the old file or the whole
    // new one. Not synced to disk: this is a working copy, rebuilt from the movement whenever it is
    // needed; the notes kept are archived (and synced) by the emitter.
    QTemporaryFile f(arquivo + QStringLiteral(".XXXXXX"));
    // The X's become a unique name in the same folder, which keeps the rename within one file
    // system. Until the rename has succeeded, an exception on the way also deletes the temporary
    // file.
    if (!f.open()) {
        throw Exception(QStringLiteral("Não foi possível gravar ") + arquivo + QStringLiteral(": ") + f.errorString());
    }
    // Set before the content is written, so the text of the note only goes into a file its owner
    // alone can read.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray xml = nota.GravarNFe(cfg.RemoverAcentos);
    if (f.write(xml) != xml.size() || !f.flush()) {
        throw Exception(QStringLiteral("Não foi possível gravar ") + arquivo + QStringLiteral(": ") + f.errorString());
    }
    // The system's rename replaces an existing file in one step, which QFile::rename refuses to
    // do.
    if (::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(arquivo).constData()) != 0) {
        throw Exception(QStringLiteral("Não foi possível gravar ") + arquivo + QStringLiteral(": ") +
                        QString::fromLocal8Bit(std::strerror(errno)));
    }
    // After the rename the temporary name is gone, so there is nothing left for the destructor to
    // delete.
    f.setAutoRemove(false);
    fFileName = arquivo;
}

// Applies URaizXML_ConferirItem to the stored items of a movement without building a note, and
// returns the first fault in item order, or an empty text. A fault is returned, not raised, so the
// caller must test the result. The accounts are not looked at; Construir checks them itself.
QString ConferirCodigosItensNFe(TConexao &conexao, qint64 idMovimentacao)
{
    QSqlQuery q = ExecBoundQuery(
        conexao,
        QStringLiteral("SELECT idItem, codCfop, orig, cstICMS, cstIPI, cstPIS, cstCOFINS, CAST(vICMS AS CHAR), "
                       "CAST(bcICMS AS CHAR) FROM itens WHERE idMovimentacao = :id AND COALESCE(cancelado, 'N') "
                       "<> 'S' ORDER BY idItem"),
        {{QStringLiteral("id"), idMovimentacao}});
    // Must follow the SELECT's column order: texto uses the position here as the position in the
    // row, and vICMS and bcICMS come after as 7 and 8.
    static const char *const colunas[] = {"idItem", "codCfop", "orig", "cstICMS", "cstIPI", "cstPIS", "cstCOFINS"};
    while (q.next()) {
        const auto texto = [&q](const char *c) {
            for (int n = 0; n < 7; ++n) {
                if (qstrcmp(colunas[n], c) == 0) {
                    return q.value(n).isNull() ? QString() : q.value(n).toString();
                }
            }
            return QString();
        };
        const auto moeda = [&q](int n) {
            return q.value(n).isNull() ? Currency() : Currency::fromSql(q.value(n).toString());
        };
        QString erro = URaizXML_ConferirItem(texto, moeda(7), moeda(8));
        // The general text names no item, so one that does takes its place. It stands both for an
        // empty code and for text that is no number.
        if (erro == QLatin1String(" CstICMS inválido")) {
            erro = QStringLiteral("Item %1: situação tributária do ICMS não informada.").arg(texto("idItem"));
        }
        if (!erro.isEmpty()) {
            return erro;
        }
    }
    return {};
}
