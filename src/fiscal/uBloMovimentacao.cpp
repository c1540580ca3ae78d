#include "fiscal/uBloMovimentacao.h"

#include "core/CodeHelpers.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UComandosPreparados.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/URelogio.h"
#include "core/UReservaChaves.h"
#include "core/uCalculo.h"
#include "fiscal/RegrasListaMovimentacao.h"
#include "fiscal/SaidaNFe.h"
#include "fiscal/URegimeICMS.h"
#include "fiscal/uSqlParametros.h"
#include "fiscal/uValidarChave.h"
#include "registries/CalcularImpostos.h"
#include "registries/uDtoPessoa.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <mysql.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace P = uSqlParametros;
using uDtoItensVenda::TItemVendaDto;

namespace uBloMovimentacao {

namespace {

// The CST of a product as the base rule reads it: not a number counts as 0.
int uBloMovimentacao_Cst(const QString &cst)
{
    bool ok = false;
    const int n = cst.trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool uBloMovimentacao_UsaBase(const QString &cst, int campo)
{
    return CSTUsesField(uBloMovimentacao_Cst(cst), campo, QStringLiteral("S"), false);
}

// The ICMS code as the company's regime keeps it: under CRT 3 "100" is origin 1 with CST 00.
int uBloMovimentacao_CstIcms(const QString &cst)
{
    return RegimeICMS::Numero(Empresa.CRT, cst);
}

// The product x quantity of a weight, four decimals with halves to the even digit.
Currency uBloMovimentacao_Peso(Currency qtde, Currency peso)
{
    return qtde * peso;
}

// One column of a stored record and the member that holds it; the value goes to SQL and comes
// back in the member's own form.
template <class R>
using uBloMovimentacao_Membro =
    std::variant<QString R::*, int R::*, qint64 R::*, Currency R::*, QDate R::*, QTime R::*>;

template <class R> struct uBloMovimentacao_Coluna
{
    const char *nome;
    uBloMovimentacao_Membro<R> membro;
};

template <class R> QVariant uBloMovimentacao_Valor(const R &r, const uBloMovimentacao_Membro<R> &m)
{
    return std::visit(
        [&r](auto p) -> QVariant {
            using T = std::decay_t<decltype(r.*p)>;
            if constexpr (std::is_same_v<T, QString>) {
                return P::Texto(r.*p);
            } else if constexpr (std::is_same_v<T, int>) {
                return QVariant(r.*p);
            } else if constexpr (std::is_same_v<T, qint64>) {
                return P::Inteiro(r.*p);
            } else if constexpr (std::is_same_v<T, Currency>) {
                return P::Moeda(r.*p);
            } else if constexpr (std::is_same_v<T, QDate>) {
                return P::Data(r.*p);
            } else {
                return P::Hora(r.*p);
            }
        },
        m);
}

template <class R> void uBloMovimentacao_Ler(R &r, const uBloMovimentacao_Membro<R> &m, const QVariant &v)
{
    std::visit(
        [&r, &v](auto p) {
            using T = std::decay_t<decltype(r.*p)>;
            if constexpr (std::is_same_v<T, QString>) {
                r.*p = P::LerTexto(v);
            } else if constexpr (std::is_same_v<T, int>) {
                r.*p = int(P::LerInteiro(v));
            } else if constexpr (std::is_same_v<T, qint64>) {
                r.*p = P::LerInteiro(v);
            } else if constexpr (std::is_same_v<T, Currency>) {
                r.*p = P::LerMoeda(v);
            } else if constexpr (std::is_same_v<T, QDate>) {
                r.*p = P::LerData(v);
            } else {
                r.*p = P::LerHora(v);
            }
        },
        m);
}

template <class R, std::size_t N> QString uBloMovimentacao_Set(const uBloMovimentacao_Coluna<R> (&colunas)[N])
{
    QStringList partes;
    for (const auto &c : colunas) {
        const QString nome = QLatin1String(c.nome);
        partes << QStringLiteral("  ") + nome + QStringLiteral(" = :") + nome;
    }
    return partes.join(QStringLiteral(",\n"));
}

// Items inserted by one statement at most: a counter sale of up to fifty items goes in one
// round trip.
constexpr qsizetype uBloMovimentacao_ItensPorInsert = 50;

template <class R, std::size_t N>
void uBloMovimentacao_Ligar(QSqlQuery &q, const R &r, const uBloMovimentacao_Coluna<R> (&colunas)[N],
                            const QString &sufixo = QString())
{
    for (const auto &c : colunas) {
        q.bindValue(QLatin1Char(':') + QLatin1String(c.nome) + sufixo, uBloMovimentacao_Valor(r, c.membro));
    }
}

template <class R, std::size_t N>
void uBloMovimentacao_LerLinha(const QSqlQuery &q, R &r, const uBloMovimentacao_Coluna<R> (&colunas)[N])
{
    for (const auto &c : colunas) {
        uBloMovimentacao_Ler(r, c.membro, q.value(QLatin1String(c.nome)));
    }
}

using uBloMovimentacao_C = TMovimentacaoCampos;
using uBloMovimentacao_I = TItemMovimentacaoDto;

// The header's columns that the record holds, but finNFe (an ordinal) which is bound apart.
const uBloMovimentacao_Coluna<uBloMovimentacao_C> uBloMovimentacao_Cabecalho[] = {
    {"idMovimentacao", &uBloMovimentacao_C::IdMovimentacao},
    {"idVenda", &uBloMovimentacao_C::IdVenda},
    {"uuId", &uBloMovimentacao_C::Uuid},
    {"numFabricacao", &uBloMovimentacao_C::NumFabricacao},
    {"stMov", &uBloMovimentacao_C::StMov},
    {"tpNota", &uBloMovimentacao_C::TpNota},
    {"modoMov", &uBloMovimentacao_C::ModoMov},
    {"dtMovimentacao", &uBloMovimentacao_C::DtMovimentacao},
    {"hrMovimentacao", &uBloMovimentacao_C::HrMovimentacao},
    {"tpEmissao", &uBloMovimentacao_C::TpEmissao},
    {"dtEmissao", &uBloMovimentacao_C::DtEmissao},
    {"hrEmissao", &uBloMovimentacao_C::HrEmissao},
    {"numNF", &uBloMovimentacao_C::NumNf},
    {"idPessoa", &uBloMovimentacao_C::IdPessoa},
    {"cpfCnpj", &uBloMovimentacao_C::CpfCnpj},
    {"rgIe", &uBloMovimentacao_C::Rgie},
    {"nomePessoa", &uBloMovimentacao_C::NomePessoa},
    {"codcidade", &uBloMovimentacao_C::Codcidade},
    {"codPais", &uBloMovimentacao_C::CodPais},
    {"uf", &uBloMovimentacao_C::Uf},
    {"cidade", &uBloMovimentacao_C::Cidade},
    {"bairro", &uBloMovimentacao_C::Bairro},
    {"logradouro", &uBloMovimentacao_C::Logradouro},
    {"numero", &uBloMovimentacao_C::Numero},
    {"complemento", &uBloMovimentacao_C::Complemento},
    {"cep", &uBloMovimentacao_C::Cep},
    {"telefone", &uBloMovimentacao_C::Telefone},
    {"emial", &uBloMovimentacao_C::Emial},
    {"totalBruto", &uBloMovimentacao_C::TotalBruto},
    {"valAcrecimo", &uBloMovimentacao_C::ValAcrecimo},
    {"valDesconto", &uBloMovimentacao_C::ValDesconto},
    {"valOutrasDespesas", &uBloMovimentacao_C::ValOutrasDespesas},
    {"valFrete", &uBloMovimentacao_C::ValFrete},
    {"valSeguro", &uBloMovimentacao_C::ValSeguro},
    {"bcICMS", &uBloMovimentacao_C::BcIcms},
    {"valICMS", &uBloMovimentacao_C::ValIcms},
    {"somaICMSST", &uBloMovimentacao_C::SomaIcmsSt},
    {"bcICMSST", &uBloMovimentacao_C::BcIcmsSt},
    {"valICMSST", &uBloMovimentacao_C::ValIcmsSt},
    {"valPIS", &uBloMovimentacao_C::ValPis},
    {"valCOFINS", &uBloMovimentacao_C::ValCofins},
    {"valIPI", &uBloMovimentacao_C::ValIpi},
    {"valII", &uBloMovimentacao_C::ValII},
    {"totalLiquido", &uBloMovimentacao_C::TotalLiquido},
    {"troco", &uBloMovimentacao_C::Troco},
    {"idNatOp", &uBloMovimentacao_C::IdNatOp},
    {"idAidf", &uBloMovimentacao_C::IdAidf},
    {"especie", &uBloMovimentacao_C::Especie},
    {"serie", &uBloMovimentacao_C::Serie},
    {"aidf", &uBloMovimentacao_C::Aidf},
    {"docProprio", &uBloMovimentacao_C::DocProprio},
    {"chaveNFe", &uBloMovimentacao_C::ChaveNfe},
    {"motivoCancelamento", &uBloMovimentacao_C::MotivoCancelamento},
    {"IdTransportador", &uBloMovimentacao_C::IdTransportador},
    {"modFrete", &uBloMovimentacao_C::ModFrete},
    {"qtdeVolumes", &uBloMovimentacao_C::QtdeVolumes},
    {"especieVolumes", &uBloMovimentacao_C::EspecieVolumes},
    {"marcaVolumes", &uBloMovimentacao_C::MarcaVolumes},
    {"numeracaoVolumes", &uBloMovimentacao_C::NumeracaoVolumes},
    {"pesoL", &uBloMovimentacao_C::PesoLiquido},
    {"pesoB", &uBloMovimentacao_C::PesoBruto},
    {"infAdFisco", &uBloMovimentacao_C::InfAdFisco},
    {"infCpl", &uBloMovimentacao_C::InfCpl},
    {"enderecoTransp", &uBloMovimentacao_C::EnderecoTransp},
    {"cidadeTransp", &uBloMovimentacao_C::CidadeTransp},
    {"UfTransp", &uBloMovimentacao_C::UfTransp},
    {"placaVeicTransp", &uBloMovimentacao_C::PlacaveicTransp},
    {"ufVeicTrans", &uBloMovimentacao_C::UfVeicTrans},
    {"RNTC", &uBloMovimentacao_C::RNTC},
    {"idOperador", &uBloMovimentacao_C::IdOperador},
    {"numCCe", &uBloMovimentacao_C::NumCce},
    {"textoCCe", &uBloMovimentacao_C::TextoCce},
    {"nDI", &uBloMovimentacao_C::nDI},
    {"dDI", &uBloMovimentacao_C::dDI},
    {"xLocDesemb", &uBloMovimentacao_C::xLocDesemb},
    {"UFDesemb", &uBloMovimentacao_C::UFDesemb},
    {"dDesemb", &uBloMovimentacao_C::dDesemb},
    {"tpViaTransp", &uBloMovimentacao_C::tpViaTransp},
    {"vAFRMM", &uBloMovimentacao_C::vAFRMM},
    {"tpIntermedio", &uBloMovimentacao_C::tpIntermedio},
};
static_assert(std::size(uBloMovimentacao_Cabecalho) == 80); // with finNFe the record's 81

// The item's columns that the record holds (idMovimentacaoItem comes from getId in the insert).
const uBloMovimentacao_Coluna<uBloMovimentacao_I> uBloMovimentacao_Item[] = {
    {"idMovimentacao", &uBloMovimentacao_I::IdMovimentacao},
    {"idItem", &uBloMovimentacao_I::IdItem},
    {"idEstoque", &uBloMovimentacao_I::IdEstoque},
    {"tipo", &uBloMovimentacao_I::Tipo},
    {"idProduto", &uBloMovimentacao_I::IdProduto},
    {"qtde", &uBloMovimentacao_I::Qtde},
    {"valUn", &uBloMovimentacao_I::ValUn},
    {"pesoLiquido", &uBloMovimentacao_I::PesoLiquido},
    {"pesoBruto", &uBloMovimentacao_I::PesoBruto},
    {"codCfop", &uBloMovimentacao_I::CodCfop},
    {"valAcrecimo", &uBloMovimentacao_I::ValAcrescimo},
    {"valDesconto", &uBloMovimentacao_I::ValDesconto},
    {"subTotal", &uBloMovimentacao_I::Subtotal},
    {"valFrete", &uBloMovimentacao_I::ValFrete},
    {"valSeguro", &uBloMovimentacao_I::ValSeguro},
    {"valOutrasDespesas", &uBloMovimentacao_I::ValOutrasDespesas},
    {"orig", &uBloMovimentacao_I::Orig},
    {"cstICMS", &uBloMovimentacao_I::CstIcms},
    {"pRedICMS", &uBloMovimentacao_I::PRedicms},
    {"bcICMS", &uBloMovimentacao_I::BcIcms},
    {"pICMS", &uBloMovimentacao_I::PIcms},
    {"vICMS", &uBloMovimentacao_I::VIcms},
    {"cstIPI", &uBloMovimentacao_I::CstIpi},
    {"bcIPI", &uBloMovimentacao_I::BcIpi},
    {"pIPI", &uBloMovimentacao_I::PIpi},
    {"vIPI", &uBloMovimentacao_I::VIpi},
    {"bcII", &uBloMovimentacao_I::bcII},
    {"vDespAdu", &uBloMovimentacao_I::vDespAdu},
    {"vII", &uBloMovimentacao_I::vII},
    {"vIOF", &uBloMovimentacao_I::vIOF},
    {"pAgrICMSST", &uBloMovimentacao_I::PAgrIcmsSt},
    {"pRedICMSST", &uBloMovimentacao_I::PRedicmsSt},
    {"bcICMSST", &uBloMovimentacao_I::BcIcmsSt},
    {"pICMSST", &uBloMovimentacao_I::PIcmsSt},
    {"vICMSST", &uBloMovimentacao_I::VIcmsSt},
    {"cstPIS", &uBloMovimentacao_I::CstPis},
    {"bcPIS", &uBloMovimentacao_I::BcPis},
    {"pPIS", &uBloMovimentacao_I::PPis},
    {"vPIS", &uBloMovimentacao_I::VPis},
    {"cstCOFINS", &uBloMovimentacao_I::CstCofins},
    {"bcCOFINS", &uBloMovimentacao_I::BcCofins},
    {"pCOFINS", &uBloMovimentacao_I::PCofins},
    {"vCOFINS", &uBloMovimentacao_I::VCofins},
    {"pFCPUFDest", &uBloMovimentacao_I::PFCPUFDest},
    {"pICMSUFDest", &uBloMovimentacao_I::PICMSUFDest},
    {"nAdicao", &uBloMovimentacao_I::nAdicao},
    {"nSeqAdic", &uBloMovimentacao_I::nSeqAdic},
    {"cFabricante", &uBloMovimentacao_I::cFabricante},
    {"veic_tpOperacao", &uBloMovimentacao_I::VeicTpOperacao},
    {"veic_chassi", &uBloMovimentacao_I::VeicChassi},
    {"veic_codCor", &uBloMovimentacao_I::VeicCodCor},
    {"veic_descCor", &uBloMovimentacao_I::VeicDesccor},
    {"veic_potencia", &uBloMovimentacao_I::VeicPotencia},
    {"veic_cilindrada", &uBloMovimentacao_I::VeicCilindrada},
    {"veic_numSerie", &uBloMovimentacao_I::VeicNumSerie},
    {"veic_tpCombustivel", &uBloMovimentacao_I::VeicTpCombustivel},
    {"veic_numMotor", &uBloMovimentacao_I::VeicNumMotor},
    {"veic_cmt", &uBloMovimentacao_I::VeicCmt},
    {"veic_distEntreEixos", &uBloMovimentacao_I::VeicDistEntreEixos},
    {"veic_anoModelo", &uBloMovimentacao_I::VeicAnoModelo},
    {"veic_anoFabricacao", &uBloMovimentacao_I::VeicAnoFabricacao},
    {"veic_tpPintura", &uBloMovimentacao_I::VeicTpPintura},
    {"veic_tpVeiculo", &uBloMovimentacao_I::VeicTpVeiculo},
    {"veic_especieVeiculo", &uBloMovimentacao_I::VeicEspecieVeiculo},
    {"veic_codMarcaModelo", &uBloMovimentacao_I::VeicCodMarcaModelo},
    {"veic_corDENETRAN", &uBloMovimentacao_I::VeicCorDenatran},
    {"veic_lotacao", &uBloMovimentacao_I::VeicLotacao},
    {"med_nLote", &uBloMovimentacao_I::MedNLote},
    {"med_qLote", &uBloMovimentacao_I::MedQLote},
    {"med_dFab", &uBloMovimentacao_I::MedDFab},
    {"med_dVal", &uBloMovimentacao_I::MedDVal},
    {"med_vPMC", &uBloMovimentacao_I::MedVPmc},
    {"comb_cProdANP", &uBloMovimentacao_I::Comb_cProdANP},
    {"comb_CODIF", &uBloMovimentacao_I::Comb_CODIF},
    {"infAdicionais", &uBloMovimentacao_I::InfAdicionais},
    {"cancelado", &uBloMovimentacao_I::Cancelado},
    {"qtdeDevolvida", &uBloMovimentacao_I::QtdedeVolvida},
};
static_assert(std::size(uBloMovimentacao_Item) == 77);

// INSERT INTO `tabela` of the rows, the key column first, their values written in: one plain
// query whatever the count, so no count costs a text of markers, a prepare of its own on the
// server or the binding of seventy values a row. The keys are those taken ahead (`chaves`), one a
// row.
template <class R, std::size_t N>
QString uBloMovimentacao_TextoInsert(const QString &tabela, const QString &colunaChave,
                                     const uBloMovimentacao_Coluna<R> (&colunas)[N], const QList<const R *> &linhas,
                                     const QList<qint64> &chaves)
{
    QStringList nomes{colunaChave};
    for (const auto &c : colunas) {
        nomes << QLatin1String(c.nome);
    }
    QString t = QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + nomes.join(QStringLiteral(", ")) +
                QStringLiteral(")\nVALUES\n");
    t.reserve(t.size() + linhas.size() * qsizetype(N) * 6);
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        t += n ? QStringLiteral(",\n(") : QStringLiteral("(");
        t += QString::number(chaves.at(n));
        for (const auto &c : colunas) {
            t += QStringLiteral(", ");
            t += LiteralSql(uBloMovimentacao_Valor(*linhas.at(n), c.membro));
        }
        t += QLatin1Char(')');
    }
    return t;
}

// The series a session's notes numbered at the end of their store take (AIDF, kind, id, series),
// by kind: found with its checks by the first such store of the session and kept for the next
// ones, which then need not ask for it; the number's statement still checks that the series is
// that one and has numbers left, and chooses again when it is not. A new session (a reconnect,
// the next start) chooses again.
struct uBloMovimentacao_Serie
{
    QString Aidf, Especie, Serie;
    int IdAidf = 0;
};
struct uBloMovimentacao_SeriesSessao
{
    const TConexao *Conexao = nullptr;
    unsigned long Sessao = 0;
    QHash<int, uBloMovimentacao_Serie> Series;
};

uBloMovimentacao_SeriesSessao &uBloMovimentacao_Sessao(const TConexao &conexao)
{
    static thread_local QList<uBloMovimentacao_SeriesSessao> sessoes;
    st_mysql *cliente = ClienteMariaDB(conexao.Db());
    const unsigned long id = cliente ? mysql_thread_id(cliente) : 0;
    for (uBloMovimentacao_SeriesSessao &s : sessoes) {
        if (s.Conexao == &conexao) {
            if (s.Sessao != id) {
                s.Sessao = id;
                s.Series.clear();
            }
            return s;
        }
    }
    sessoes.append(uBloMovimentacao_SeriesSessao{&conexao, id, {}});
    return sessoes.last();
}

bool uBloMovimentacao_SerieDaSessao(const TConexao &conexao, TTipoNota tipo, TMovimentacao &m)
{
    const uBloMovimentacao_SeriesSessao &s = uBloMovimentacao_Sessao(conexao);
    const auto it = s.Series.constFind(int(tipo));
    if (s.Sessao == 0 || it == s.Series.cend()) {
        return false;
    }
    m.Aidf = it->Aidf;
    m.Especie = it->Especie;
    m.IdAidf = it->IdAidf;
    m.Serie = it->Serie;
    m.NumNf = 0;
    m.ChaveNfe.clear();
    return true;
}

void uBloMovimentacao_GuardarSerie(const TConexao &conexao, TTipoNota tipo, const TMovimentacao &m)
{
    uBloMovimentacao_Sessao(conexao).Series.insert(int(tipo),
                                                   uBloMovimentacao_Serie{m.Aidf, m.Especie, m.Serie, m.IdAidf});
}

void uBloMovimentacao_EsquecerSerie(const TConexao &conexao, TTipoNota tipo)
{
    uBloMovimentacao_Sessao(conexao).Series.remove(int(tipo));
}

// The model number of the kinds numbered here.
int uBloMovimentacao_Modelo(TTipoNota tipo)
{
    return tipo == tnNFe ? 55 : tipo == tnNFCe ? 65 : 59;
}

// Runs `sql` with the products bound in place of its one "%1" (a list of placeholders) and
// returns the first column of its rows.
QList<qint64> uBloMovimentacao_PorProdutos(TConexao &conexao, const QString &sql, const QList<qint64> &produtos)
{
    QStringList marcas;
    for (qsizetype i = 0; i < produtos.size(); ++i) {
        marcas << QStringLiteral("?");
    }
    QSqlQuery &q = ComandoPreparado(conexao, sql.arg(marcas.join(QStringLiteral(", "))));
    for (qsizetype i = 0; i < produtos.size(); ++i) {
        q.bindValue(int(i), produtos[i]);
    }
    P::Executar(q);
    QList<qint64> r;
    while (q.next()) {
        r << q.value(0).toLongLong();
    }
    return r;
}

QList<qint64> uBloMovimentacao_Ordenados(const QSet<qint64> &produtos)
{
    QList<qint64> r(produtos.begin(), produtos.end());
    std::sort(r.begin(), r.end());
    return r;
}

// Locks the stock rows of `produtos` and of their components, in ascending product order.
// `semComposicao`: products already read in this store and found without a composition, whose
// components need not be asked again.
void uBloMovimentacao_TravarProdutos(TConexao &conexao, QSet<qint64> produtos,
                                     const QSet<qint64> &semComposicao = QSet<qint64>())
{
    if (produtos.isEmpty()) {
        return;
    }
    QSet<qint64> compostos = produtos;
    compostos.subtract(semComposicao);
    if (!compostos.isEmpty()) {
        for (const qint64 c : uBloMovimentacao_PorProdutos(
                 conexao, QStringLiteral("SELECT DISTINCT idComponente FROM composicao WHERE idComposto IN (%1)"),
                 uBloMovimentacao_Ordenados(compostos))) {
            produtos.insert(c);
        }
    }
    uBloMovimentacao_PorProdutos(
        conexao,
        QStringLiteral("SELECT idProduto FROM produtos_estoque WHERE idProduto IN (%1) ORDER BY idProduto FOR UPDATE"),
        uBloMovimentacao_Ordenados(produtos));
}

// Locks, in ascending product order, every stock row that the statements of this movement will
// change through the stock triggers: its items' products and their components, and the
// products of the sale's earlier movements in effect, which the first statement takes back.
// The triggers alone would take them in the items' own order, and two sales of the same
// products entered in other orders would deadlock. A movement stored being assembled changes no
// stock here: its items are locked only with earlier movements to take back (`efetivarDepois`,
// put in effect later in the same unit), so that both sets are taken in one order.
void uBloMovimentacao_TravarEstoque(TConexao &conexao, const TMovimentacao &m, bool vendaSemMovimentos,
                                    const QSet<qint64> &semComposicao, bool efetivarDepois)
{
    const bool anteriores = m.IdVenda > 0 && !vendaSemMovimentos;
    QSet<qint64> produtos;
    if (m.StMov == QLatin1String("E") || (efetivarDepois && anteriores)) {
        for (const TItemMovimentacaoDto *i : m.Itens) {
            if (i->IdProduto > 0) {
                produtos.insert(i->IdProduto);
            }
        }
    }
    if (anteriores) {
        QSqlQuery &q =
            ComandoPreparado(conexao, QStringLiteral("SELECT DISTINCT i.idProduto FROM itens i\n"
                                                     "  JOIN movimentacao mv ON mv.idMovimentacao = i.idMovimentacao\n"
                                                     "WHERE mv.idVenda = :idVenda AND mv.stMov = 'E'"));
        q.bindValue(QStringLiteral(":idVenda"), P::Inteiro(m.IdVenda));
        P::Executar(q);
        while (q.next()) {
            produtos.insert(q.value(0).toLongLong());
        }
    }
    uBloMovimentacao_TravarProdutos(conexao, produtos, semComposicao);
}

} // namespace

TMovimentacaoBlo::TMovimentacaoBlo(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw EParamError(QStringLiteral("Informe um conector"));
    }
    fProprio = std::make_unique<TMovimentacao>();
    fRegistro = fProprio.get();
}

TMovimentacaoBlo::TMovimentacaoBlo(TConexao *conector, TTipoNota tipo, const TVendaDto *venda)
    : TMovimentacaoBlo(conector)
{
    const TReturnBoolean r = SetVenda(venda, tipo);
    if (r.HasError) {
        throw Exception(r.Mensage);
    }
}

void TMovimentacaoBlo::SetRegistro(TMovimentacao *registro)
{
    fRegistro->Clear();
    fRegistro = registro ? registro : fProprio.get();
}

void TMovimentacaoBlo::Clear()
{
    fRegistro->Clear();
    fVendaSemMovimentos = false;
    fEfetivarDepois = false;
    fNumerarNaEmissao = false;
    fNumerarNoFim = false;
    fNumeroPendente = false;
    fSemComposicao.clear();
    fSemComposicaoGravado.clear();
}

std::optional<TTipoNota> TMovimentacaoBlo::Tipo() const
{
    return StrToTipoNota(fRegistro->TpNota);
}

void TMovimentacaoBlo::SetTipo(TTipoNota tipo)
{
    fRegistro->TpNota = TipoNotaToStr(tipo);
}

std::optional<TModoMov> TMovimentacaoBlo::Modo() const
{
    return StrToModoMov(fRegistro->ModoMov);
}

void TMovimentacaoBlo::SetModo(TModoMov modo)
{
    fRegistro->ModoMov = ModoMovToStr(modo);
}

void TMovimentacaoBlo::SetFinalidade(TFinNFe finalidade)
{
    fRegistro->FinNfe = finalidade;
}

TReturnBoolean TMovimentacaoBlo::SetVenda(const TVendaDto *venda, TTipoNota tipo)
{
    if (!venda) {
        throw EParamError(QStringLiteral("Informe a venda"));
    }
    TMovimentacao &m = *fRegistro;
    SetTipo(tipo);
    m.IdOperador = IdOperadorLogado.toInt();
    m.IdVenda = venda->IdVenda;
    m.DocProprio = QStringLiteral("S");
    // One reading of the clock: the date and the time of one moment.
    const QDateTime agora = fRelogio ? fRelogio() : Relogio::Agora();
    m.DtEmissao = agora.date();
    m.HrEmissao = agora.time();
    m.InfCpl = !venda->Obs.isEmpty() ? venda->Obs : CfgInfCplNFe(*fConector, Empresa.CRT);
    m.ModFrete = 0;
    m.Uuid = GetUUID(*fConector);
    if (const TPessoaDto *c = venda->Cliente.get()) {
        m.IdPessoa = c->Idpessoa();
        m.CpfCnpj = c->Cpfcnpj;
        m.NomePessoa = c->Razaosocial;
        m.Emial = c->Email;
        m.Telefone = c->Tel;
        m.CodPais = c->Codpais;
        m.Uf = c->Uf;
        m.Codcidade = c->Codcidade;
        m.Cidade = c->Cidade;
        m.Bairro = c->Bairro;
        m.Logradouro = c->Logradouro;
        m.Numero = c->Numero;
        m.Complemento = c->Complemento;
        m.Cep = c->Cep;
        // Only a legal person's state registration goes on the document.
        m.Rgie = c->Tipo == QLatin1String("J") ? c->Rgie : QString();
    }
    m.IdNatOp = CfgInt(*fConector, Cfg::NFCe_natOp);
    const QString cfop = CfgCode(*fConector, Cfg::NFCe_cfop);

    m.Itens.Clear();
    TReturnBoolean r;
    r.HasError = false;
    r.Value = true;
    // The tax columns of every product of the sale in one read, before the items are made.
    QHash<qint64, QSqlRecord> produtos;
    {
        QList<qint64> ids;
        QSet<qint64> vistos;
        for (const TItemVendaDto *iv : venda->Itens) {
            if (iv->Cancelado != QLatin1String("S") && iv->Tipo != QLatin1String("S") &&
                !vistos.contains(iv->IdProduto)) {
                vistos.insert(iv->IdProduto);
                ids << iv->IdProduto;
            }
        }
        try {
            produtos = LerProdutos(ids);
        } catch (...) {
            Clear();
            throw;
        }
    }
    for (const TItemVendaDto *iv : venda->Itens) {
        if (iv->Cancelado == QLatin1String("S") || iv->Tipo == QLatin1String("S")) {
            continue;
        }
        auto item = std::make_unique<TItemMovimentacaoDto>();
        item->Cancelado = iv->Cancelado;
        item->IdEstoque = iv->IdEstoque;
        item->IdItem = iv->IdItem;
        item->IdProduto = iv->IdProduto;
        item->Nome = iv->Nome;
        item->PesoBruto = iv->PesoBruto;
        item->PesoLiquido = iv->PesoLiquido;
        item->Qtde = iv->Qtde;
        item->Tipo = iv->Tipo;
        item->ValUn = iv->ValUn;
        item->Orig = 0;
        item->MedNLote = iv->Lote;
        item->ValDesconto = iv->GetVDescontoTotal();
        item->ValOutrasDespesas = iv->GetVAcrescimoTotal() + iv->VJuros;
        item->CodCfop = cfop;
        TReturnInteger ri;
        try {
            const auto achado = produtos.constFind(item->IdProduto);
            ri = AddItem(item.get(), achado == produtos.constEnd() ? nullptr : &achado.value());
        } catch (...) {
            Clear();
            throw;
        }
        if (!ri.HasError) {
            item.release(); // the header owns it now
        }
        r.HasError = ri.HasError;
        r.Value = !ri.HasError;
        r.Mensage = ri.Mensage;
        if (ri.HasError) {
            break;
        }
    }
    if (r.HasError) {
        Clear();
    }
    return r;
}

QString TMovimentacaoBlo::ColunasProduto() const
{
    const std::optional<TTipoNota> tipo = Tipo();
    return ColunasProduto(tipo == tnNFCe || tipo == tnCFe);
}

QString TMovimentacaoBlo::ColunasProduto(bool cupom, const QString &extras)
{
    return QStringLiteral("SELECT idProduto, cstICMS, origem, cstPIS, cstCOFINS, cstIPI, pRedICMS, pICMS, "
                          "pAgrICMSST, pRedICMSST,\n  pICMSST, pPIS, pCOFINS, pIPI, comb_cProdANP, comb_CODIF") +
           (cupom ? QStringLiteral(", codCFOP") : QString()) +
           QStringLiteral(",\n  EXISTS (SELECT 1 FROM composicao c WHERE c.idComposto = produtos.idProduto) AS "
                          "temComposicao") +
           extras + QStringLiteral("\nFROM produtos\n");
}

TReturnInteger TMovimentacaoBlo::AddItem(TItemMovimentacaoDto *item)
{
    if (!item) {
        return AddItem(item, nullptr);
    }
    QSqlQuery q = P::NovaConsulta(*fConector);
    q.setForwardOnly(true);
    P::Preparar(q, ColunasProduto() + QStringLiteral("WHERE idProduto = :idProduto"));
    q.bindValue(QStringLiteral(":idProduto"), P::Inteiro(item->IdProduto));
    P::Executar(q);
    if (!q.next()) {
        return AddItem(item, nullptr);
    }
    const QSqlRecord produto = q.record();
    return AddItem(item, &produto);
}

QHash<qint64, QSqlRecord> TMovimentacaoBlo::LerColunasProdutos(TConexao &conexao, const QString &colunas,
                                                               const QList<qint64> &ids, const QVariantList &antes)
{
    // One text for any sale, kept on the connection: a fixed number of keys a run (a counter
    // sale's products in one, as many as its items go in one insert), the last run's free places
    // repeating its last key.
    constexpr qsizetype porVez = uBloMovimentacao_ItensPorInsert;
    static const QString marcas = [] {
        QStringList m;
        for (qsizetype i = 0; i < porVez; ++i) {
            m << QStringLiteral("?");
        }
        return QStringLiteral("WHERE idProduto IN (") + m.join(QLatin1Char(',')) + QLatin1Char(')');
    }();
    const QString sql = colunas + marcas;
    QHash<qint64, QSqlRecord> r;
    for (qsizetype inicio = 0; inicio < ids.size(); inicio += porVez) {
        const QList<qint64> parte = ids.mid(inicio, porVez);
        QSqlQuery &q = ComandoPreparado(conexao, sql);
        int marca = 0;
        for (const QVariant &v : antes) {
            q.bindValue(marca++, v);
        }
        for (qsizetype i = 0; i < porVez; ++i) {
            q.bindValue(marca++, P::Inteiro(parte[std::min(i, parte.size() - 1)]));
        }
        P::Executar(q);
        // The columns once per run, each row's values into a copy of them: the driver's own
        // record of a row costs far more than the row.
        const QSqlRecord linhas = q.record();
        while (q.next()) {
            QSqlRecord linha = linhas;
            for (int c = 0; c < linha.count(); ++c) {
                linha.setValue(c, q.value(c));
            }
            r.insert(P::LerInteiro(q.value(0)), linha);
        }
    }
    return r;
}

QHash<qint64, QSqlRecord> TMovimentacaoBlo::LerProdutos(const QList<qint64> &ids) const
{
    const std::optional<TTipoNota> tipo = Tipo();
    QHash<qint64, QSqlRecord> r;
    const TProdutosDaNota *lidos = tipo == tnNFCe || tipo == tnCFe ? TProdutosDaNota::Para(*fConector, ids) : nullptr;
    if (lidos) {
        for (const qint64 id : ids) {
            const auto it = lidos->Produtos().constFind(id);
            if (it != lidos->Produtos().constEnd()) {
                r.insert(id, *it);
            }
        }
    } else {
        r = LerColunasProdutos(*fConector, ColunasProduto(), ids, {});
    }
    for (auto it = r.cbegin(); it != r.cend(); ++it) {
        if (it->value(QStringLiteral("temComposicao")).toInt() == 0) {
            fSemComposicao.insert(it.key());
        } else {
            fSemComposicao.remove(it.key());
        }
    }
    return r;
}

namespace {

// The read-aheads alive on this thread, the newest last.
thread_local std::vector<const TProdutosDaNota *> uBloMovimentacao_Lidos;

} // namespace

TProdutosDaNota::TProdutosDaNota(TConexao &conexao, const QList<qint64> &ids, int idNatOp)
    : fConexao(&conexao), fPedidos(ids), fIdNatOp(idNatOp)
{
    if (!ids.isEmpty()) {
        fProdutos = TMovimentacaoBlo::LerColunasProdutos(
            conexao,
            TMovimentacaoBlo::ColunasProduto(
                true, QStringLiteral(", nome, EXISTS (SELECT 1 FROM nat_op WHERE idNatOp = ?) AS natOpCadastrada")),
            ids, {QVariant(qint64(idNatOp))});
        // The nature of operation is asked in every row; with no product found it stays unknown.
        if (!fProdutos.isEmpty()) {
            fNatOp = fProdutos.cbegin()->value(QStringLiteral("natOpCadastrada")).toInt() != 0;
        }
    }
    uBloMovimentacao_Lidos.push_back(this);
}

TProdutosDaNota::~TProdutosDaNota()
{
    const auto it = std::find(uBloMovimentacao_Lidos.begin(), uBloMovimentacao_Lidos.end(), this);
    if (it != uBloMovimentacao_Lidos.end()) {
        uBloMovimentacao_Lidos.erase(it);
    }
}

const TProdutosDaNota *TProdutosDaNota::Para(const TConexao &conexao, const QList<qint64> &ids)
{
    for (auto it = uBloMovimentacao_Lidos.rbegin(); it != uBloMovimentacao_Lidos.rend(); ++it) {
        const TProdutosDaNota *l = *it;
        if (l->fConexao != &conexao) {
            continue;
        }
        const bool cobre = std::all_of(ids.cbegin(), ids.cend(), [l](qint64 id) { return l->fPedidos.contains(id); });
        return cobre ? l : nullptr;
    }
    return nullptr;
}

TReturnInteger TMovimentacaoBlo::AddItem(TItemMovimentacaoDto *item, const QSqlRecord *produto)
{
    TReturnInteger r;
    r.HasError = false;
    r.Value = -1;
    if (!item) {
        r.HasError = true;
        r.Mensage = QStringLiteral("Informe a venda");
        return r;
    }
    const std::optional<TTipoNota> tipo = Tipo();
    const bool cupom = tipo == tnNFCe || tipo == tnCFe;

    const auto v = [produto](const char *c) { return produto ? produto->value(QLatin1String(c)) : QVariant(); };
    const QString cauda = QString::number(item->IdProduto) + QStringLiteral(" - ") + item->Nome;
    const auto falha = [&r, &cauda](const char *texto) {
        r.HasError = true;
        r.Mensage = QString::fromUtf8(texto) + cauda;
        return r;
    };

    if (tipo != tnVB) {
        if (v("cstICMS").isNull()) {
            return falha("Informe o CST ICMS do produto ");
        }
        if (v("cstPIS").isNull()) {
            return falha("Informe o CST PIS do produto ");
        }
        if (v("cstCOFINS").isNull()) {
            return falha("Informe o CST COFINS do produto ");
        }
    }
    // An NFC-e carries no IPI (MOC rule O01-10, rejection 742 "NFC-e com grupo do IPI"): the IPI
    // code the EFD asks for concerns the NF-e, and the NFC-e's item takes no IPI into its values or
    // its totals.
    const bool semIpi = tipo == tnNFCe;
    if (!semIpi && v("cstIPI").isNull() && CfgBool(*fConector, Cfg::InfoGeral_ObrigadoSPEDA)) {
        return falha("Informe o CST IPI do produto ");
    }
    if (cupom) {
        if (v("codCFOP").isNull()) {
            return falha("Informe o CFOP para NFC-e/CF-e do produto ");
        }
        item->CodCfop = P::LerTexto(v("codCFOP"));
    }
    item->Comb_cProdANP = P::LerTexto(v("comb_cProdANP"));
    item->Comb_CODIF = P::LerTexto(v("comb_CODIF"));

    TcalcularImpostos calc;
    calc.SetQtde(item->Qtde);
    calc.SetValorUnit(item->ValUn);
    calc.SetValorDesconto(item->ValDesconto);
    calc.SetValorSeguro(Currency());
    calc.SetValorOutrasDespesas(item->ValOutrasDespesas);
    calc.SetFrete(0, Currency());
    calc.ICMS().PercentRed = P::LerMoeda(v("pRedICMS"));
    calc.ICMS().Aliquota = P::LerMoeda(v("pICMS"));
    calc.ICMSST().PercentAgr = P::LerMoeda(v("pAgrICMSST"));
    calc.ICMSST().PercentRed = P::LerMoeda(v("pRedICMSST"));
    calc.ICMSST().Aliquota = P::LerMoeda(v("pICMSST"));
    calc.PIS().Aliquota = P::LerMoeda(v("pPIS"));
    calc.COMFINS().Aliquota = P::LerMoeda(v("pCOFINS"));
    calc.IPI().Aliquota = semIpi ? Currency() : P::LerMoeda(v("pIPI"));
    calc.Calcular();

    // A fuel item (kind "C") is truncated, as the sale item and the movement item total take it
    // (and as a pump shows it): the note's vProd is the amount the sale charged, not a cent more.
    // The note writes the unit price that gives this vProd (its exact vUnCom).
    item->Subtotal = item->Tipo.toUpper() == QLatin1String("C")
                         ? TCalculo::TruncamentoProduto(item->Qtde, item->ValUn, -2)
                         : calc.GetSubTotal();
    item->CstIcms = P::LerTexto(v("cstICMS"));
    // The goods' origin is the product's: under CRT 1 and 4 the note's `orig` is the only place
    // it goes (the code is a bare CSOSN), so an imported product never leaves as national.
    if (const QString origem = P::LerTexto(v("origem")).trimmed(); RegimeICMS::OrigemValida(origem)) {
        item->Orig = origem.toInt();
    }
    // CST 51 and 90 carry their ICMS with its base: the value is written whatever the code,
    // and a value without its base would be refused.
    const int cstIcms = uBloMovimentacao_CstIcms(item->CstIcms);
    if (CSTUsesField(cstIcms, 1, QStringLiteral("S"), false) || cstIcms == 51 || cstIcms == 90) {
        item->BcIcms = calc.ICMS().BC;
    }
    item->PRedicms = calc.ICMS().PercentRed;
    item->PIcms = calc.ICMS().Aliquota;
    item->VIcms = calc.ICMS().Valor;
    if (CSTUsesField(cstIcms, 6, QStringLiteral("S"), false)) {
        item->BcIcmsSt = calc.ICMSST().BC;
    }
    item->PRedicmsSt = calc.ICMSST().PercentRed;
    item->PAgrIcmsSt = calc.ICMSST().PercentAgr;
    item->PIcmsSt = calc.ICMSST().Aliquota;
    item->VIcmsSt = calc.ICMSST().Valor;
    item->CstPis = P::LerTexto(v("cstPIS"));
    if (uBloMovimentacao_UsaBase(item->CstPis, 21)) {
        item->BcPis = calc.PIS().BC;
    }
    item->PPis = calc.PIS().Aliquota;
    item->VPis = calc.PIS().Valor;
    item->CstCofins = P::LerTexto(v("cstCOFINS"));
    if (uBloMovimentacao_UsaBase(item->CstCofins, 25)) {
        item->BcCofins = calc.COMFINS().BC;
    }
    item->PCofins = calc.COMFINS().Aliquota;
    item->VCofins = calc.COMFINS().Valor;
    item->CstIpi = P::LerTexto(v("cstIPI"));
    if (!semIpi && uBloMovimentacao_UsaBase(item->CstIpi, 18)) {
        item->BcIpi = calc.IPI().BC;
    }
    item->PIpi = calc.IPI().Aliquota;
    item->VIpi = calc.IPI().Valor;

    r.Value = qint32(fRegistro->Itens.Add(item));
    CalcularTotais();
    return r;
}

void TMovimentacaoBlo::CalcularTotais()
{
    TMovimentacao &m = *fRegistro;
    m.PesoBruto = m.PesoLiquido = m.BcIcms = m.BcIcmsSt = m.ValIcms = m.ValIcmsSt = m.ValIpi = m.ValPis = m.ValCofins =
        m.ValOutrasDespesas = m.ValDesconto = m.TotalBruto = m.TotalLiquido = Currency();
    for (const TItemMovimentacaoDto *i : m.Itens) {
        if (i->Cancelado == QLatin1String("S")) {
            continue;
        }
        m.PesoBruto += uBloMovimentacao_Peso(i->Qtde, i->PesoBruto);
        m.PesoLiquido += uBloMovimentacao_Peso(i->Qtde, i->PesoLiquido);
        m.BcIcms += i->BcIcms;
        m.BcIcmsSt += i->BcIcmsSt;
        m.ValIcms += i->VIcms;
        m.ValIcmsSt += i->VIcmsSt;
        m.ValIpi += i->VIpi;
        m.ValPis += i->VPis;
        m.ValCofins += i->VCofins;
        m.ValOutrasDespesas += i->ValOutrasDespesas;
        m.ValDesconto += i->ValDesconto;
        m.TotalBruto += i->Subtotal;
        m.TotalLiquido += i->Subtotal - i->ValDesconto + i->ValOutrasDespesas + i->VIcmsSt + i->VIpi;
    }
}

} // namespace uBloMovimentacao

namespace uBloMovimentacao {

void TMovimentacaoBlo::Numerar(TTipoNota tipo, bool semNumero)
{
    TMovimentacao &m = *fRegistro;
    // The series row found (AIDF, kind, id, series) goes into the movement the same way whether
    // its number is drawn now or at the emission.
    const auto serieLida = [&m, tipo](QSqlQuery &q) {
        P::Executar(q);
        if (!q.next()) {
            throw Exception(QStringLiteral("Cadastre a AIDF ") + TipoNotaToStr(tipo));
        }
        m.Aidf = P::LerTexto(q.value(QStringLiteral("aidf")));
        m.Especie = P::LerTexto(q.value(QStringLiteral("especie")));
        m.IdAidf = int(P::LerInteiro(q.value(QStringLiteral("idAidf"))));
        m.Serie = P::LerTexto(q.value(QStringLiteral("serie")));
    };
    // On several servers this server's own series come first (RegrasListaMovimentacao::SerieDeOutroServidor).
    const RegrasListaMovimentacao::TServidores servidores = RegrasListaMovimentacao::Servidores(*fConector);
    const QString propriasPrimeiro = QStringLiteral(
        "ORDER BY (:qtde1 <= 1 OR (TRIM(serie) REGEXP '^[0-9]+$' AND MOD(CAST(TRIM(serie) AS UNSIGNED), :qtde2) = "
        "MOD(:idServ, :qtde3))) DESC, serie\nLIMIT 1");
    const auto ligarServidores = [&servidores](QSqlQuery &q) {
        q.bindValue(QStringLiteral(":qtde1"), servidores.Qtde);
        q.bindValue(QStringLiteral(":qtde2"), servidores.Qtde);
        q.bindValue(QStringLiteral(":qtde3"), servidores.Qtde);
        q.bindValue(QStringLiteral(":idServ"), servidores.Id);
    };
    if (semNumero && tipo != tnCFe) {
        // The series only: the number and the key are drawn when the note is emitted.
        QSqlQuery &q =
            ComandoPreparado(*fConector, QStringLiteral("SELECT aidf, especie, idAidf, serie\nFROM aidfs\n"
                                                        "WHERE especie = :especie AND COALESCE(ultimoNumero, "
                                                        "0) < numFinal\n") +
                                             propriasPrimeiro);
        q.bindValue(QStringLiteral(":especie"), TipoNotaToStr(tipo));
        ligarServidores(q);
        serieLida(q);
        m.NumNf = 0;
        m.ChaveNfe.clear();
        return;
    }
    if (m.NumNf < 1 || tipo == tnCFe) {
        // The row stays locked until the caller commits or rolls back: a second workstation
        // waits here and then reads the number this one took.
        QSqlQuery &q = ComandoPreparado(
            *fConector, QStringLiteral("SELECT aidf, especie, idAidf, serie, ultimoNumero\nFROM aidfs\n"
                                       "WHERE especie = :especie AND COALESCE(ultimoNumero, 0) < numFinal\n") +
                            propriasPrimeiro + QStringLiteral("\nFOR UPDATE"));
        q.bindValue(QStringLiteral(":especie"), TipoNotaToStr(tipo));
        ligarServidores(q);
        serieLida(q);
        if (tipo != tnCFe) {
            // The CF-e's number comes from the SAT device; a note's from the series, this server's only.
            const QString outro = RegrasListaMovimentacao::SerieDeOutroServidor(*fConector, m.Serie);
            if (!outro.isEmpty()) {
                throw Exception(outro);
            }
            m.NumNf = int(P::LerInteiro(q.value(QStringLiteral("ultimoNumero")))) + 1;
        }
    }
    if (tipo == tnCFe) {
        return; // number, serial and key come from the SAT device
    }
    GerarChave(tipo);
}

void TMovimentacaoBlo::GerarChave(TTipoNota tipo)
{
    TMovimentacao &m = *fRegistro;
    const int modelo = uBloMovimentacao_Modelo(tipo);
    TGeraChaveNFe g(quint8(modelo), quint8(Empresa.Ambiente));
    g.cUF = Empresa.CodCidade.left(2).toInt();
    g.dhEmi = QDateTime(m.DtEmissao, QTime(0, 0));
    g.CnpjCpf = RemoveSpecialChars(Empresa.CNPJ, false);
    g.modelo = QString::number(modelo);
    g.serie = m.Serie.toInt();
    g.nNF = m.NumNf;
    g.tpEmis = 1;
    // A random numeric code (the note builder keeps the key whose code it is): a key can never be
    // guessed from the note's data, and a note built again keeps the key it was given.
    g.cNF = SortearCodigoNumerico(m.NumNf);
    if (!g.GeraID()) {
        throw Exception(g.Erro);
    }
    m.ChaveNfe = g.getID().mid(3);
}

TReturnBoolean TMovimentacaoBlo::Gravar()
{
    TReturnBoolean r;
    r.Clear();
    TMovimentacao &m = *fRegistro;
    const bool semMovimentos = std::exchange(fVendaSemMovimentos, false);
    try {
        const std::optional<TTipoNota> tipo = Tipo();
        if (tipo == tnSem) {
            throw Exception(QStringLiteral("Informe o tipo da nota"));
        }
        const bool naEmissao = std::exchange(fNumerarNaEmissao, false);
        const bool noFim = std::exchange(fNumerarNoFim, false) && (tipo == tnNFe || tipo == tnNFCe) && m.NumNf < 1;
        fNumeroPendente = false;
        if (noFim && !naEmissao) {
            // The series now, with its checks; the number at the end of the caller's unit.
            if (!uBloMovimentacao_SerieDaSessao(*fConector, *tipo, m)) {
                escolherSerie(*tipo);
            }
            fNumeroPendente = true;
        } else if (tipo == tnNFe || tipo == tnNFCe || tipo == tnCFe) {
            Numerar(*tipo, naEmissao && m.NumNf < 1);
        }
        fSemComposicaoGravado = std::exchange(fSemComposicao, {});
        uBloMovimentacao_TravarEstoque(*fConector, m, semMovimentos, fSemComposicaoGravado,
                                       std::exchange(fEfetivarDepois, false));
        if (m.IdVenda > 0 && !semMovimentos) {
            // A note the authority authorised stays: the sale is never replaced under it.
            QSqlQuery &q = ComandoPreparado(
                *fConector, QStringLiteral("SELECT tpNota, numNF FROM movimentacao WHERE idVenda = :idVenda AND "
                                           "stMov = 'E' AND tpNota IN ('NFe', 'NFCe', 'CFe') AND "
                                           "COALESCE(chaveNFe, '') <> '' LIMIT 1"));
            q.bindValue(QStringLiteral(":idVenda"), P::Inteiro(m.IdVenda));
            P::Executar(q);
            if (q.next()) {
                throw Exception(QStringLiteral("A venda %1 já tem o documento fiscal %2 número %3 autorizado; "
                                               "sua movimentação não pode ser substituída.")
                                    .arg(m.IdVenda)
                                    .arg(q.value(0).toString(), q.value(1).toString()));
            }
            // A sale finalised again replaces its movement; the triggers reverse one in effect.
            QSqlQuery &c = ComandoPreparado(
                *fConector, QStringLiteral("UPDATE movimentacao SET stMov = :stMov WHERE idVenda = :idVenda"));
            c.bindValue(QStringLiteral(":stMov"), QStringLiteral("C"));
            c.bindValue(QStringLiteral(":idVenda"), P::Inteiro(m.IdVenda));
            P::Executar(c);
        }
        m.IdMovimentacao = P::NovoId(*fConector, QStringLiteral("movimentacao"));
        if (Datas::IsZeroDate(m.DtMovimentacao)) {
            const QDateTime agora = fRelogio ? fRelogio() : Relogio::Agora();
            m.DtMovimentacao = agora.date();
            if (tipo == tnCF) {
                m.DtMovimentacao = m.DtEmissao;
                m.HrMovimentacao = m.HrEmissao;
            } else if (tipo == tnNFCe) {
                // The goods of a coupon leave at the counter with the sale: its movement is the
                // moment the coupon is emitted for the sale, in that day's stock and tax files
                // (an hour ahead, a sale of 23:30 fell into the next day, or the next year).
                if (!Datas::IsZeroDate(m.DtEmissao) && m.HrEmissao.isValid()) {
                    m.DtMovimentacao = m.DtEmissao;
                    m.HrMovimentacao = m.HrEmissao;
                } else {
                    m.HrMovimentacao = agora.time();
                }
            } else if (tipo == tnNFe) {
                m.HrMovimentacao = HoraSaidaNFe(agora);
            } else {
                m.HrMovimentacao = agora.time();
            }
        }
        static const QString insereCabecalho = QStringLiteral("INSERT INTO movimentacao\nSET\n") +
                                               uBloMovimentacao_Set(uBloMovimentacao_Cabecalho) +
                                               QStringLiteral(",\n  finNFe = :finNFe");
        QSqlQuery &q = ComandoPreparado(*fConector, insereCabecalho);
        uBloMovimentacao_Ligar(q, static_cast<const TMovimentacaoCampos &>(m), uBloMovimentacao_Cabecalho);
        q.bindValue(QStringLiteral(":finNFe"), int(m.FinNfe));
        P::Executar(q);

        // Without an authorisation or a number (a counter sale) no row could match; another
        // emitter's note never moves the company's own series.
        if (m.IdAidf > 0 && m.NumNf > 0 && m.DocProprio != QLatin1String("N")) {
            QSqlQuery &a = ComandoPreparado(
                *fConector, QStringLiteral("UPDATE aidfs SET ultimoNumero = :numNf\n"
                                           "WHERE idAidf = :idAidf AND :novo > COALESCE(ultimoNumero, 0)"));
            a.bindValue(QStringLiteral(":numNf"), m.NumNf);
            a.bindValue(QStringLiteral(":idAidf"), m.IdAidf);
            a.bindValue(QStringLiteral(":novo"), m.NumNf);
            P::Executar(a);
        }

        // The items in their order, a few rows a statement: the rows' keys follow that order, and
        // the stock triggers run row by row as for single inserts.
        for (qsizetype inicio = 0; inicio < m.Itens.Count(); inicio += uBloMovimentacao_ItensPorInsert) {
            const qsizetype linhas = std::min(uBloMovimentacao_ItensPorInsert, m.Itens.Count() - inicio);
            const QList<qint64> chaves = TReservaChaves::Chaves(*fConector, QStringLiteral("itens"), linhas);
            QList<const TItemMovimentacaoDto *> parte;
            for (qsizetype n = 0; n < linhas; ++n) {
                TItemMovimentacaoDto *i = m.Itens[inicio + n];
                i->IdMovimentacao = m.IdMovimentacao;
                parte << i;
            }
            P::ExecutarTexto(*fConector,
                             uBloMovimentacao_TextoInsert(QStringLiteral("itens"), QStringLiteral("idMovimentacaoItem"),
                                                          uBloMovimentacao_Item, parte, chaves));
        }

        // Referenced documents are rare: prepared only when there are some.
        QSqlQuery qn = P::NovaConsulta(*fConector);
        if (!m.LstNFRef.IsEmpty()) {
            P::Preparar(qn, QStringLiteral("INSERT INTO notas_referenciadas\nSET idNotasReferenciadas = :id, "
                                           "idMovimentacao = :idMovimentacao, tipo = :tipo,\n  refNFe = :refNFe, "
                                           "cUF = :cUF, dtEmissao = :dtEmissao, CNPJ = :CNPJ, modelo = :modelo,\n  "
                                           "serie = :serie, nNF = :nNF, nECF = :nECF, nCOO = :nCOO"));
        }
        for (TNotasReferenciadas *n : m.LstNFRef) {
            n->IdMovimentacao = m.IdMovimentacao;
            qn.bindValue(QStringLiteral(":id"), P::Inteiro(n->IdNotasReferenciadas));
            qn.bindValue(QStringLiteral(":idMovimentacao"), P::Inteiro(n->IdMovimentacao));
            qn.bindValue(QStringLiteral(":tipo"), int(n->Tipo));
            qn.bindValue(QStringLiteral(":refNFe"), P::Texto(n->RefNFe));
            qn.bindValue(QStringLiteral(":cUF"), n->CUF);
            qn.bindValue(QStringLiteral(":dtEmissao"), Datas::IsZeroDate(n->DtEmissao)
                                                           ? QVariant(QMetaType::fromType<QDate>())
                                                           : QVariant(n->DtEmissao));
            qn.bindValue(QStringLiteral(":CNPJ"), P::Texto(n->CNPJ));
            qn.bindValue(QStringLiteral(":modelo"), n->Modelo);
            qn.bindValue(QStringLiteral(":serie"), n->Serie);
            qn.bindValue(QStringLiteral(":nNF"), n->NNF);
            qn.bindValue(QStringLiteral(":nECF"), n->NECF);
            qn.bindValue(QStringLiteral(":nCOO"), n->NCOO);
            P::Executar(qn);
        }
        r.HasError = false;
        r.Value = true;
    } catch (const std::exception &e) {
        r.Mensage = QStringLiteral("TMovimentacaoBlo: ") + P::Mensagem(e);
    }
    return r;
}

void TMovimentacaoBlo::escolherSerie(TTipoNota tipo)
{
    TMovimentacao &m = *fRegistro;
    Numerar(tipo, true);
    const QString outro = RegrasListaMovimentacao::SerieDeOutroServidor(*fConector, m.Serie);
    if (!outro.isEmpty()) {
        throw Exception(outro);
    }
    uBloMovimentacao_GuardarSerie(*fConector, tipo, m);
}

qint64 TMovimentacaoBlo::subirSerie()
{
    const TMovimentacao &m = *fRegistro;
    // One atomic statement raises the series and hands its number back, while the series is
    // still the one the movement names; the row is locked from here to the caller's commit (or
    // rollback, which gives the number back with everything else).
    QSqlQuery &a = ComandoPreparado(
        *fConector,
        QStringLiteral("UPDATE aidfs SET ultimoNumero = LAST_INSERT_ID(COALESCE(ultimoNumero, 0) + 1)\n"
                       "WHERE idAidf = :idAidf AND COALESCE(especie, '') = :especie AND COALESCE(serie, '') "
                       "= :serie AND COALESCE(aidf, '') = :aidf AND COALESCE(ultimoNumero, 0) < numFinal"));
    a.bindValue(QStringLiteral(":idAidf"), m.IdAidf);
    a.bindValue(QStringLiteral(":especie"), m.Especie);
    a.bindValue(QStringLiteral(":serie"), m.Serie);
    a.bindValue(QStringLiteral(":aidf"), m.Aidf);
    P::Executar(a);
    return a.numRowsAffected() == 1 ? a.lastInsertId().toLongLong() : 0;
}

void TMovimentacaoBlo::TomarNumero()
{
    if (!std::exchange(fNumeroPendente, false)) {
        return;
    }
    TMovimentacao &m = *fRegistro;
    const std::optional<TTipoNota> tipo = Tipo();
    if (!tipo) {
        throw Exception(QStringLiteral("Informe o tipo da nota"));
    }
    qint64 numero = subirSerie();
    if (numero < 1) {
        // The series this session kept was changed or used up meanwhile: chosen again.
        uBloMovimentacao_EsquecerSerie(*fConector, *tipo);
        escolherSerie(*tipo);
        numero = subirSerie();
    }
    if (numero < 1) {
        throw Exception(QStringLiteral("Cadastre a AIDF ") + TipoNotaToStr(*tipo));
    }
    m.NumNf = int(numero);
    GerarChave(*tipo);
    QSqlQuery &q = ComandoPreparado(
        *fConector, QStringLiteral("UPDATE movimentacao SET numNF = :numNf, chaveNFe = :chave, aidf = :aidf, especie = "
                                   ":especie, idAidf = :idAidf, serie = :serie WHERE idMovimentacao = :id"));
    q.bindValue(QStringLiteral(":numNf"), m.NumNf);
    q.bindValue(QStringLiteral(":chave"), P::Texto(m.ChaveNfe));
    q.bindValue(QStringLiteral(":aidf"), P::Texto(m.Aidf));
    q.bindValue(QStringLiteral(":especie"), P::Texto(m.Especie));
    q.bindValue(QStringLiteral(":idAidf"), m.IdAidf);
    q.bindValue(QStringLiteral(":serie"), P::Texto(m.Serie));
    q.bindValue(QStringLiteral(":id"), P::Inteiro(m.IdMovimentacao));
    P::Executar(q);
}

TReturnBoolean TMovimentacaoBlo::CanInsertInvoice()
{
    TReturnBoolean r;
    r.HasError = false;
    r.Value = false;
    const TMovimentacao &m = *fRegistro;
    QSqlQuery q = P::NovaConsulta(*fConector);
    q.setForwardOnly(true);
    P::Preparar(q, QStringLiteral("SELECT COUNT(*) AS qtde, MAX(CONCAT(a.aidf, ' série ', a.serie)) AS aidf\n"
                                  "FROM movimentacao AS m\n  LEFT JOIN aidfs AS a ON a.idAidf = :aidfJuncao\n"
                                  "WHERE m.idAidf = :idAidf AND m.numNF = :numNf"));
    q.bindValue(QStringLiteral(":aidfJuncao"), m.IdAidf);
    q.bindValue(QStringLiteral(":idAidf"), m.IdAidf);
    q.bindValue(QStringLiteral(":numNf"), m.NumNf);
    P::Executar(q);
    if (q.next() && P::LerInteiro(q.value(QStringLiteral("qtde"))) > 0) {
        r.HasError = true;
        r.Mensage = QStringLiteral("Já existe uma movimentação com o número ") + QString::number(m.NumNf) +
                    QStringLiteral(" no AIDF ") + P::LerTexto(q.value(QStringLiteral("aidf")));
    } else {
        r.Value = true;
    }
    return r;
}

TMovimentacao *TMovimentacaoBlo::Select(qint64 id)
{
    if (id < 0) {
        throw EParamError(QStringLiteral("A ID da movimentacao deve ser maior ou igual a zero."));
    }
    Clear();
    TMovimentacao &m = *fRegistro;
    QSqlQuery q = P::NovaConsulta(*fConector);
    q.setForwardOnly(true);
    P::Preparar(q, QStringLiteral("SELECT * FROM movimentacao WHERE idMovimentacao = :id"));
    q.bindValue(QStringLiteral(":id"), P::Inteiro(id));
    P::Executar(q);
    if (q.next()) {
        uBloMovimentacao_LerLinha(q, static_cast<TMovimentacaoCampos &>(m), uBloMovimentacao_Cabecalho);
        m.FinNfe = IntToFinNFe(P::LerInteiro(q.value(QStringLiteral("finNFe")))).value_or(TFinNFe::Sem);
    }
    P::Preparar(q, QStringLiteral("SELECT i.*, p.nome AS nomeProduto, p.un AS unProduto\nFROM itens AS i\n"
                                  "  JOIN produtos AS p ON p.idProduto = i.idProduto\n"
                                  "WHERE i.idMovimentacao = :id\nORDER BY i.idItem, i.idMovimentacaoItem"));
    q.bindValue(QStringLiteral(":id"), P::Inteiro(id));
    P::Executar(q);
    while (q.next()) {
        auto i = std::make_unique<TItemMovimentacaoDto>();
        uBloMovimentacao_LerLinha(q, *i, uBloMovimentacao_Item);
        i->Nome = P::LerTexto(q.value(QStringLiteral("nomeProduto")));
        i->Un = P::LerTexto(q.value(QStringLiteral("unProduto")));
        m.Itens.Add(i.release());
    }
    return fRegistro;
}

void TMovimentacaoBlo::Finalizar(qint64 id)
{
    if (id <= 0) {
        return;
    }
    QSqlQuery q = P::NovaConsulta(*fConector);
    // The stock rows the trigger of this update changes, locked first in product order: a wait for
    // a row another workstation holds then happens here, before the trigger's statement, and the
    // components of composed products (changed by the trigger after their product) are taken in
    // the same order.
    P::Preparar(q, QStringLiteral("SELECT DISTINCT idProduto FROM itens WHERE idMovimentacao = :id AND idProduto > 0"));
    q.bindValue(QStringLiteral(":id"), P::Inteiro(id));
    P::Executar(q);
    QSet<qint64> produtos;
    while (q.next()) {
        produtos.insert(q.value(0).toLongLong());
    }
    uBloMovimentacao_TravarProdutos(*fConector, produtos);
    P::Preparar(q, QStringLiteral("UPDATE movimentacao SET stMov = :stMov WHERE idMovimentacao = :id"));
    q.bindValue(QStringLiteral(":stMov"), QStringLiteral("E"));
    q.bindValue(QStringLiteral(":id"), P::Inteiro(id));
    P::Executar(q);
}

void TMovimentacaoBlo::Efetivar()
{
    TMovimentacao &m = *fRegistro;
    if (m.IdMovimentacao <= 0) {
        return;
    }
    QSet<qint64> produtos;
    for (const TItemMovimentacaoDto *i : m.Itens) {
        if (i->IdProduto > 0) {
            produtos.insert(i->IdProduto);
        }
    }
    const QSet<qint64> semComposicao = std::exchange(fSemComposicaoGravado, {});
    // The update's trigger changes the stock of the products in product order, each row by its
    // key: for products without a composition it takes their rows in that order by itself, in
    // the one statement. Components would come after their composed product, out of that order:
    // then the rows are locked first, in product order, by a statement of their own.
    if (!semComposicao.contains(produtos)) {
        uBloMovimentacao_TravarProdutos(*fConector, produtos, semComposicao);
    }
    QSqlQuery &q =
        ComandoPreparado(*fConector, QStringLiteral("UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = :id"));
    q.bindValue(QStringLiteral(":id"), P::Inteiro(m.IdMovimentacao));
    P::Executar(q);
    m.StMov = QStringLiteral("E");
}

void TMovimentacaoBlo::Cancelar(bool devolverNumero)
{
    const TMovimentacao &m = *fRegistro;
    if (m.IdMovimentacao <= 0) {
        return;
    }
    QSqlQuery q = P::NovaConsulta(*fConector);
    // A note the authority denied keeps its number and key as denied.
    P::Preparar(q, QStringLiteral("SELECT 1 FROM movimentacao WHERE idMovimentacao = :id AND stMov = 'C' AND "
                                  "motivoCancelamento LIKE 'USO DENEGADO%'"));
    q.bindValue(QStringLiteral(":id"), P::Inteiro(m.IdMovimentacao));
    P::Executar(q);
    if (q.next()) {
        return;
    }
    P::Preparar(q, QStringLiteral("UPDATE movimentacao\nSET stMov = :stMov, tpNota = :tpNota, numNF = NULL, "
                                  "chaveNFe = NULL, idAidf = NULL,\n  especie = NULL, serie = NULL, aidf = NULL\n"
                                  "WHERE idMovimentacao = :id"));
    q.bindValue(QStringLiteral(":stMov"), QStringLiteral("C"));
    q.bindValue(QStringLiteral(":tpNota"), TipoNotaToStr(tnVB));
    q.bindValue(QStringLiteral(":id"), P::Inteiro(m.IdMovimentacao));
    P::Executar(q);
    if (m.IdAidf > 0 && devolverNumero) {
        // One statement: the number goes back only while it is still the last one handed out.
        P::Preparar(q, QStringLiteral("UPDATE aidfs SET ultimoNumero = :anterior\n"
                                      "WHERE idAidf = :idAidf AND ultimoNumero = :numNf"));
        q.bindValue(QStringLiteral(":anterior"), m.NumNf - 1);
        q.bindValue(QStringLiteral(":idAidf"), m.IdAidf);
        q.bindValue(QStringLiteral(":numNf"), m.NumNf);
        P::Executar(q);
    }
}

TReturnInt64 TMovimentacaoBlo::Cancelar(const QString &chave, int numero, const QString &serie)
{
    TReturnInt64 r;
    r.HasError = true;
    r.Value = 0;
    const bool porChave = !chave.trimmed().isEmpty();
    if (!porChave && numero <= 0) {
        return r;
    }
    QStringList condicoes;
    if (porChave) {
        condicoes << QStringLiteral("chaveNFe = :chave");
    }
    if (numero > 0) {
        condicoes << QStringLiteral("numNF = :numero");
    }
    const bool porSerie = !porChave && !serie.trimmed().isEmpty();
    if (!porChave) {
        // A number alone names only the company's own notes: never a supplier's note or a
        // coupon that happens to carry the same number.
        condicoes << QStringLiteral("docProprio = :proprio") << QStringLiteral("tpNota IN (:nfe, :nfce)");
        if (porSerie) {
            condicoes << QStringLiteral("serie = :serie");
        }
    }
    const QString onde = QStringLiteral("\nWHERE ") + condicoes.join(QStringLiteral(" AND "));
    const auto ligar = [&](QSqlQuery &q) {
        if (porChave) {
            q.bindValue(QStringLiteral(":chave"), chave);
        }
        if (numero > 0) {
            q.bindValue(QStringLiteral(":numero"), numero);
        }
        if (!porChave) {
            q.bindValue(QStringLiteral(":proprio"), QStringLiteral("S"));
            q.bindValue(QStringLiteral(":nfe"), TipoNotaToStr(tnNFe));
            q.bindValue(QStringLiteral(":nfce"), TipoNotaToStr(tnNFCe));
            if (porSerie) {
                q.bindValue(QStringLiteral(":serie"), serie.trimmed());
            }
        }
    };
    QSqlQuery q = P::NovaConsulta(*fConector);
    P::Preparar(q, QStringLiteral("UPDATE movimentacao SET stMov = :stMov") + onde);
    q.bindValue(QStringLiteral(":stMov"), QStringLiteral("C"));
    ligar(q);
    P::Executar(q);
    P::Preparar(q, QStringLiteral("SELECT idMovimentacao FROM movimentacao") + onde +
                       QStringLiteral("\nORDER BY idMovimentacao"));
    ligar(q);
    P::Executar(q);
    if (q.next()) {
        r.HasError = false;
        r.Value = P::LerInteiro(q.value(0));
    }
    return r;
}

} // namespace uBloMovimentacao
