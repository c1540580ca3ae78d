#include "registries/uBloProdutos.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UReservaChaves.h"
#include "core/uBLO.h"
#include "core/uCustomField.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <iterator>
#include <variant>

namespace {

using uBloProdutosV = TProdutoDtoValores;
using uBloProdutosMembro = std::variant<qint64 uBloProdutosV::*, qint32 uBloProdutosV::*, QString uBloProdutosV::*,
                                        Currency uBloProdutosV::*, QDate uBloProdutosV::*, bool uBloProdutosV::*>;

struct uBloProdutosColuna
{
    const char *nome;
    uBloProdutosMembro membro;
};

// The 75 columns the writer reads and writes, in the order of its statements. tipoProd, the fuel
// codes, idMarca and the exam-catalogue columns are never touched.
const uBloProdutosColuna uBloProdutosColunas[] = {
    {"idProduto", &uBloProdutosV::ID},
    {"idgrupoProduto", &uBloProdutosV::idgrupoProduto},
    {"idCnae", &uBloProdutosV::idCnae},
    {"codServico", &uBloProdutosV::codServico},
    {"codFortes", &uBloProdutosV::codFortes},
    {"status", &uBloProdutosV::status},
    {"ncm", &uBloProdutosV::ncm},
    {"cest", &uBloProdutosV::cest},
    {"dtCadastro", &uBloProdutosV::dtCadastro},
    {"dtAtualizacao", &uBloProdutosV::dtAtualizacao},
    {"nome", &uBloProdutosV::nome},
    {"descricao", &uBloProdutosV::descricao},
    {"referencia", &uBloProdutosV::referencia},
    {"un", &uBloProdutosV::un},
    {"codBarras", &uBloProdutosV::codBarras},
    {"localizacao", &uBloProdutosV::localizacao},
    {"EstoqueMin", &uBloProdutosV::EstoqueMin},
    {"idOperador", &uBloProdutosV::idOperador},
    {"tpManufatura", &uBloProdutosV::Manufatura},
    {"IAT", &uBloProdutosV::IAT},
    {"pesoLiquido", &uBloProdutosV::pesoLiquido},
    {"pesoBruto", &uBloProdutosV::pesoBruto},
    {"pSN", &uBloProdutosV::pSN},
    {"origem", &uBloProdutosV::Origem},
    {"cstICMS", &uBloProdutosV::cstICMS},
    {"pRedICMS", &uBloProdutosV::PercentRedICMS},
    {"pICMS", &uBloProdutosV::PercentICMS},
    {"pAgrICMSST", &uBloProdutosV::PercentAgrICMSST},
    {"pRedICMSST", &uBloProdutosV::PercentRedICMSST},
    {"pICMSST", &uBloProdutosV::PercentICMSST},
    {"cstIPI", &uBloProdutosV::cstIPI},
    {"pIPI", &uBloProdutosV::PercentIPI},
    {"exIPI", &uBloProdutosV::exIPI},
    {"cstPIS", &uBloProdutosV::cstPIS},
    {"pPIS", &uBloProdutosV::PercentPIS},
    {"idNatReceitaPIS", &uBloProdutosV::idNatReceitaPIS},
    {"natReceitaPIS", &uBloProdutosV::natReceitaPIS},
    {"natComtribuicaoEstPIS", &uBloProdutosV::natComtribuicaoEstPIS},
    {"natCreditoEstPIS", &uBloProdutosV::natCreditoEstPIS},
    {"cstCOFINS", &uBloProdutosV::cstCOFINS},
    {"pCOFINS", &uBloProdutosV::PercentCOFINS},
    {"idNatReceitaCOFINS", &uBloProdutosV::idNatReceitaCOFINS},
    {"natReceitaCOFINS", &uBloProdutosV::natReceitaCOFINS},
    {"natComtribuicaoEstCOFINS", &uBloProdutosV::natComtribuicaoEstCOFINS},
    {"natCreditoEstCOFINS", &uBloProdutosV::natCreditoEstCOFINS},
    {"origemEnt", &uBloProdutosV::OrigemEnt},
    {"cstICMSEnt", &uBloProdutosV::cstICMSEnt},
    {"pRedICMSEnt", &uBloProdutosV::pRedICMSEnt},
    {"pICMSEnt", &uBloProdutosV::pICMSEnt},
    {"pAgrICMSSTEnt", &uBloProdutosV::pAgrICMSSTEnt},
    {"pRedICMSSTEnt", &uBloProdutosV::pRedICMSSTEnt},
    {"pICMSSTEnt", &uBloProdutosV::pICMSSTEnt},
    {"cstPISEnt", &uBloProdutosV::cstPISEnt},
    {"pPISEnt", &uBloProdutosV::pPISEnt},
    {"cstCOFINSEnt", &uBloProdutosV::cstCOFINSEnt},
    {"pCOFINSEnt", &uBloProdutosV::pCOFINSEnt},
    {"cstIPIEnt", &uBloProdutosV::cstIPIEnt},
    {"pIPIEnt", &uBloProdutosV::pIPIEnt},
    {"qtdeDiasVenc", &uBloProdutosV::qtdeDiasVenc},
    {"cargaBalanca", &uBloProdutosV::cargaBalanca},
    {"valCompra", &uBloProdutosV::valorCompra},
    {"pDescontoComp", &uBloProdutosV::pDescontoComp},
    {"pImpCompra", &uBloProdutosV::pImpCompra},
    {"pImpVenda", &uBloProdutosV::pImpVenda},
    {"pFrete", &uBloProdutosV::pFrete},
    {"pSeguro", &uBloProdutosV::pSeguro},
    {"pOutrDesp", &uBloProdutosV::pOutrDesp},
    {"valAquisicao", &uBloProdutosV::valorAquisicao},
    {"pComissao", &uBloProdutosV::Comissao},
    {"pCusto", &uBloProdutosV::pCusto},
    {"custo", &uBloProdutosV::ValorCusto},
    {"pLucro", &uBloProdutosV::pLucro},
    {"valVenda", &uBloProdutosV::valVenda},
    {"controleNumSerie", &uBloProdutosV::controleNumSerie},
    {"automatico", &uBloProdutosV::automatico},
};
static_assert(std::size(uBloProdutosColunas) == 75);

// The size of `produtos.nome`: a longer name is refused before anything is written, never cut.
constexpr qsizetype uBloProdutosTamanhoNome = 50;

template <class... F> struct uBloProdutosVisitor : F...
{
    using F::operator()...;
};
template <class... F> uBloProdutosVisitor(F...) -> uBloProdutosVisitor<F...>;

QVariant uBloProdutosParametro(const TProdutoDto &p, const uBloProdutosColuna &c)
{
    return std::visit(
        uBloProdutosVisitor{
            // Keys above 2,147,483,647 exist: the key goes as the 64-bit value it is.
            [&](qint64 uBloProdutosV::*m) { return QVariant::fromValue<qint64>(p.*m); },
            [&](qint32 uBloProdutosV::*m) { return QVariant::fromValue<qint32>(p.*m); },
            [&](QString uBloProdutosV::*m) {
                const QString &texto = p.*m;
                // An empty text is written as an empty text, not as NULL.
                return QVariant(texto.isNull() ? QStringLiteral("") : texto);
            },
            [&](Currency uBloProdutosV::*m) { return QVariant((p.*m).toSql()); },
            [&](QDate uBloProdutosV::*m) {
                const QDate &d = p.*m;
                return QVariant(d.isValid() ? d : Datas::ZeroDate());
            },
            [&](bool uBloProdutosV::*m) { return QVariant((p.*m) ? QStringLiteral("S") : QStringLiteral("N")); },
        },
        c.membro);
}

// A null column gives the empty value of its member.
void uBloProdutosLer(TProdutoDto &p, const uBloProdutosColuna &c, const QVariant &valor)
{
    std::visit(uBloProdutosVisitor{
                   [&](qint64 uBloProdutosV::*m) { p.*m = valor.isNull() ? 0 : valor.toLongLong(); },
                   [&](qint32 uBloProdutosV::*m) { p.*m = valor.isNull() ? 0 : valor.toInt(); },
                   [&](QString uBloProdutosV::*m) { p.*m = valor.isNull() ? QString() : valor.toString(); },
                   [&](Currency uBloProdutosV::*m) {
                       p.*m = Currency();
                       if (!valor.isNull()) {
                           FieldValues::FromVariant(valor, p.*m);
                       }
                   },
                   [&](QDate uBloProdutosV::*m) {
                       QDate d;
                       if (!valor.isNull()) {
                           FieldValues::FromVariant(valor, d);
                       }
                       p.*m = d.isValid() ? d : Datas::ZeroDate();
                   },
                   [&](bool uBloProdutosV::*m) { p.*m = valor.toString() == QLatin1String("S"); },
               },
               c.membro);
}

QStringList uBloProdutosComandoGravar(bool insert)
{
    QStringList sql{insert ? QStringLiteral("INSERT INTO produtos") : QStringLiteral("UPDATE produtos"),
                    QStringLiteral("SET")};
    for (const uBloProdutosColuna &c : uBloProdutosColunas) {
        const QString nome = QLatin1String(c.nome);
        sql << QStringLiteral("  ") + nome.leftJustified(25) + QStringLiteral("= :") + nome + QLatin1Char(',');
    }
    sql.last().chop(1);
    if (!insert) {
        sql << QStringLiteral("WHERE idProduto  = :idProduto");
    }
    return sql;
}

} // namespace

namespace uBloProdutos {

TProdutosBlo::TProdutosBlo(TConexao *aConector)
    : fConector(aConector), fRegistro(std::make_shared<TProdutoDto>(aConector))
{
}

void TProdutosBlo::Clear()
{
    fRegistro->Clear();
}

void TProdutosBlo::Gravar(bool forceInsert)
{
    TProdutoDto &r = *fRegistro;
    QString erro;
    try {
        const bool insert = r.ID <= 0 || forceInsert;
        if (r.nome.size() > uBloProdutosTamanhoNome) {
            throw Exception(QStringLiteral("O nome do produto \"%1\" tem %2 caracteres; o cadastro guarda até %3.")
                                .arg(r.nome)
                                .arg(r.nome.size())
                                .arg(uBloProdutosTamanhoNome));
        }
        QSqlQuery q(fConector->Db());
        if (insert) {
            // The key function is called also when a chosen key is forced in.
            if (!q.exec(
                    QStringLiteral("SELECT %1 AS id").arg(ExpressaoChave(*fConector, QStringLiteral("produtos"))))) {
                erro = BLO::ErrorText(q);
            } else if (!q.next() || q.value(0).isNull()) {
                erro = QStringLiteral("getId não devolveu um código.");
            } else if (r.ID <= 0) {
                r.ID = q.value(0).toLongLong();
            }
        }
        if (erro.isEmpty() && !q.prepare(uBloProdutosComandoGravar(insert).join(QLatin1Char('\n')))) {
            erro = BLO::ErrorText(q);
        }
        if (erro.isEmpty()) {
            for (const uBloProdutosColuna &c : uBloProdutosColunas) {
                q.bindValue(QLatin1Char(':') + QLatin1String(c.nome), uBloProdutosParametro(r, c));
            }
            if (!q.exec()) {
                erro = BLO::ErrorText(q);
            } else if (!insert && q.numRowsAffected() == 0) {
                // The connection counts matched rows, so none means there is no such product.
                erro = QStringLiteral("Produto %1 não encontrado.").arg(r.ID);
            }
        }
    } catch (const std::exception &e) {
        erro = QString::fromUtf8(e.what());
    }
    if (!erro.isEmpty()) {
        r.ID = 0;
        Exception::raiseWithPrefix(QStringLiteral("TProdutosBlo.Gravar: Erro ao Gravar Produtos."), erro);
    }
}

std::shared_ptr<TProdutoDto> TProdutosBlo::SelectById(qint64 id)
{
    if (id < 0) {
        throw Exception(QStringLiteral("A ID do produto deve ser maior ou igual a zero."));
    }
    QStringList sql{QStringLiteral("SELECT")};
    for (const uBloProdutosColuna &c : uBloProdutosColunas) {
        sql << QStringLiteral("  ") + QLatin1String(c.nome) + QLatin1Char(',');
    }
    sql.last().chop(1);
    sql << QStringLiteral("FROM produtos") << QStringLiteral("WHERE") << QStringLiteral("  idProduto = :idProduto");

    QSqlQuery q(fConector->Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = q.prepare(sql.join(QLatin1Char('\n')));
    if (ok) {
        q.bindValue(QStringLiteral(":idProduto"), QVariant::fromValue<qint64>(id));
        ok = q.exec();
    }
    if (!ok) {
        throw Exception(BLO::ErrorText(q));
    }
    if (!q.next()) {
        if (q.lastError().type() != QSqlError::NoError) {
            throw Exception(BLO::ErrorText(q));
        }
        return nullptr;
    }
    fRegistro->Clear();
    for (qsizetype i = 0; i < qsizetype(std::size(uBloProdutosColunas)); ++i) {
        uBloProdutosLer(*fRegistro, uBloProdutosColunas[i], q.value(int(i)));
    }
    return fRegistro;
}

} // namespace uBloProdutos
