#include "accountingexport/uRegCPE.h"

#include "accountingexport/URegNFM.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"

#include <QStringList>

TCPE::TCPE(TConexao &conexao) : m_conexao(conexao) {}

TCPE::~TCPE() = default;

QString TCPE::NomeCupom(const TCpeDto &cupom)
{
    return QStringLiteral("CF-e ") + QString::number(cupom.Numero) + QStringLiteral("(ID ") +
           QString::number(cupom.IdMovimentacao) + QLatin1Char(')');
}

void TCPE::Gerar()
{
    // A run describes its own coupons only: a second run must not repeat the first one's.
    fLstCpe.Clear();
    Executar(QStringLiteral("CPE"), [this]() {
        m_origemMovimento = UBaseFortes::InteiroOu(GetConfig(QStringLiteral("fortes"), QStringLiteral("OrigemCSTs"),
                                                             QStringLiteral("0"), m_conexao)
                                                       .toString(),
                                                   0) != 0;
        const QStringList sql{
            QStringLiteral("SELECT"),
            QStringLiteral("  idMovimentacao, dtMovimentacao, chaveNFe, numFabricacao, numNF,"),
            QStringLiteral("  IF(stMov = \"E\", 0, 2) AS situacao, idPessoa, troco, \"N\" AS Fatura, infCpl,"),
            QStringLiteral("  infAdFisco"),
            QStringLiteral("FROM movimentacao"),
            QStringLiteral("WHERE tpNota = \"CFE\""),
            QStringLiteral("  AND stMov IN (\"E\", \"C\", \"R\")"),
            QStringLiteral("  AND dtMovimentacao BETWEEN :inicio AND :fim"),
            QStringLiteral("ORDER BY dtMovimentacao, numNF"),
        };
        const QList<UBaseFortes::TLinhaFortes> cupons =
            UBaseFortes::ConsultarFortes(m_conexao, sql.join(QLatin1Char('\n')),
                                         {{QStringLiteral("inicio"), DtInicio}, {QStringLiteral("fim"), DtFim}});
        // The items and payments of every coupon in force, read in a few statements.
        QList<qint64> normais;
        for (const UBaseFortes::TLinhaFortes &l : cupons) {
            if (l.Inteiro(QStringLiteral("situacao")) == 0) {
                normais << l.Inteiro(QStringLiteral("idMovimentacao"));
            }
        }
        CarregarLotes(normais);

        for (const UBaseFortes::TLinhaFortes &l : cupons) {
            const QString id = l.Texto(QStringLiteral("idMovimentacao"));
            if (l.Texto(QStringLiteral("numFabricacao")).isEmpty()) {
                Erros->append(QStringLiteral("CPE ") + id + QStringLiteral(" Número de série do MFe em branco"));
            }
            auto cupom = std::make_unique<TCpeDto>();
            cupom->IdMovimentacao = l.Inteiro(QStringLiteral("idMovimentacao"));
            cupom->Estabelecimento = Estabelecimento;
            cupom->Data = l.DataHora(QStringLiteral("dtMovimentacao")).date();
            cupom->ChaveEletronica = l.Texto(QStringLiteral("chaveNFe"));
            cupom->Numeroserieecf = l.Texto(QStringLiteral("numFabricacao"));
            cupom->Numero = int(l.Inteiro(QStringLiteral("numNF")));
            cupom->Situacao =
                l.Inteiro(QStringLiteral("situacao")) == 0 ? TSituacaoCpe::Normal : TSituacaoCpe::Cancelado;
            cupom->Destinatario = int(l.Inteiro(QStringLiteral("idPessoa")));
            if (cupom->Situacao == TSituacaoCpe::Normal) {
                cupom->Troco = l.Decimal(QStringLiteral("troco"));
            }
            cupom->Fatura = l.Texto(QStringLiteral("Fatura"));
            cupom->Observacao = l.Texto(QStringLiteral("infCpl"));
            cupom->InformacoesAdicionais = l.Texto(QStringLiteral("infAdFisco"));
            TCpeDto *c = cupom.release();
            fLstCpe.Add(c);

            if (c->Situacao == TSituacaoCpe::Normal) {
                Proteger(QStringLiteral("PCE"), [&]() { GerarPCE(*c); });
                Proteger(QStringLiteral("CFI"), [&]() { GerarCFI(*c); });
                Proteger(QStringLiteral("FPC"), [&]() { GerarFPC(*c); });
            }
        }

        for (TCpeDto *c : fLstCpe) {
            append(*c->GetRegistros());
        }
    });
    // The rows of this run are not kept beyond it.
    m_loteSemProduto = UBaseFortes::TLoteFortes();
    m_loteItens = UBaseFortes::TLoteFortes();
    m_lotePagamentos = UBaseFortes::TLoteFortes();
}

void TCPE::CarregarLotes(const QList<qint64> &codigos)
{
    const QString campo = QStringLiteral("idLoteFortes");
    m_loteSemProduto.Carregar(m_conexao,
                              QStringLiteral("SELECT i.idMovimentacao AS idLoteFortes, i.idItem, i.idProduto\n"
                                             "FROM itens AS i\n"
                                             "  LEFT JOIN produtos AS p ON (p.idProduto = i.idProduto)\n"
                                             "WHERE p.idProduto IS NULL AND i.idMovimentacao IN ("),
                              QStringLiteral(")\nORDER BY i.idMovimentacao, i.idItem"), codigos, campo);

    QStringList sql{
        QStringLiteral("SELECT"),
        QStringLiteral("  i.idMovimentacao AS idLoteFortes,"),
        QStringLiteral("  i.idItem, i.idProduto, i.qtde, p.un, i.codCfop, i.subTotal AS valorBruto, i.valDesconto,"),
        QStringLiteral("  i.ValOutrasDespesas, i.valAcrecimo,"),
    };
    sql << (m_origemMovimento ? QStringLiteral("  i.orig AS origem, i.cstICMS, i.cstCOFINS, i.cstPIS,")
                              : QStringLiteral("  p.origem, p.cstICMS, p.cstCOFINS, p.cstPIS,"));
    sql += QStringList{
        QStringLiteral("  i.bcICMS, i.pICMS, i.bcCOFINS, i.pCOFINS, p.idNatReceitaCOFINS, i.bcPIS, i.pPIS,"),
        QStringLiteral("  p.idNatReceitaPIS"),
        QStringLiteral("FROM itens AS i"),
        QStringLiteral("  JOIN produtos AS p ON (p.idProduto = i.idProduto)"),
        QStringLiteral("WHERE i.idMovimentacao IN ("),
    };
    m_loteItens.Carregar(m_conexao, sql.join(QLatin1Char('\n')),
                         QStringLiteral(")\nORDER BY i.idMovimentacao, i.idItem"), codigos, campo);

    m_lotePagamentos.Carregar(
        m_conexao,
        QStringLiteral("SELECT c.idOrigem AS idLoteFortes, t.tPag, c.valor, c.codigoBandeira\nFROM contas AS c\n"
                       "  LEFT JOIN tipo_pg AS t ON (t.codTipoPg = c.codTipoPg)\n"
                       "WHERE c.tipo = \"C\" AND c.tpOrigem = \"MOV\" AND c.idOrigem IN ("),
        QStringLiteral(")\nORDER BY c.idOrigem, c.idConta"), codigos, campo);
}

void TCPE::GerarPCE(TCpeDto &cupom)
{
    // An item whose product is gone stays out of the coupon's lines and totals: say so, so that
    // the accountant's figures never differ from the coupon unnoticed.
    const QList<UBaseFortes::TLinhaFortes> semProduto = m_loteSemProduto.Linhas(cupom.IdMovimentacao);
    for (const UBaseFortes::TLinhaFortes &l : semProduto) {
        Erros->append(QStringLiteral("PCE ") + NomeCupom(cupom) + QStringLiteral(" item ") +
                      l.Texto(QStringLiteral("idItem")) + QStringLiteral(" sem o cadastro do produto ") +
                      l.Texto(QStringLiteral("idProduto")) + QStringLiteral(", fora dos totais do cupom"));
    }

    const QList<UBaseFortes::TLinhaFortes> itens = m_loteItens.Linhas(cupom.IdMovimentacao);

    for (const UBaseFortes::TLinhaFortes &l : itens) {
        const QString sufixo = QString::number(cupom.Numero) + QStringLiteral("(ID ") +
                               QString::number(cupom.IdMovimentacao) + QStringLiteral(") item ") +
                               l.Texto(QStringLiteral("idItem"));
        const QString cstICMS = l.Texto(QStringLiteral("cstICMS"));
        if (cstICMS.isEmpty()) {
            throw Exception(QStringLiteral("Informe o CST ICMS do CF-e ") + sufixo);
        }
        if (l.Texto(QStringLiteral("cstPIS")).isEmpty()) {
            throw Exception(QStringLiteral("Informe o CST PIS do CF-e ") + sufixo);
        }
        if (l.Texto(QStringLiteral("cstCOFINS")).isEmpty()) {
            throw Exception(QStringLiteral("Informe o CST COFINS do CF-e ") + sufixo);
        }
        auto item = std::make_unique<TPceDto>(EhSimples, CstComOrigem);
        item->Produto = l.Inteiro(QStringLiteral("idProduto"));
        item->Quantidade = l.Decimal(QStringLiteral("qtde"));
        item->Unidademedida = l.Texto(QStringLiteral("un"));
        item->Cfop = TextToInteger(l.Texto(QStringLiteral("codCfop")));
        item->ValorBruto = l.Decimal(QStringLiteral("valorBruto"));
        item->Valordesconto = l.Decimal(QStringLiteral("valDesconto"));
        item->OutrasDespesas = l.Decimal(QStringLiteral("ValOutrasDespesas"));
        item->Acrescimo = l.Decimal(QStringLiteral("valAcrecimo"));
        item->Origem = TextToInteger(l.Texto(QStringLiteral("origem")));
        item->CstB = TextToInteger(cstICMS.mid(1, 2));
        item->Csosn = TextToInteger(cstICMS);
        item->Basecalculo = l.Decimal(QStringLiteral("bcICMS"));
        item->Aliquota = l.Decimal(QStringLiteral("pICMS"));
        item->CstCofins = TextToInteger(l.Texto(QStringLiteral("cstCOFINS")));
        item->BasecalculoCofins = l.Decimal(QStringLiteral("bcCOFINS"));
        item->TipocalculoCofins = TTipoCalculoPce::Percentual;
        item->AliquotaCofinsPer = l.Decimal(QStringLiteral("pCOFINS"));
        item->NaturezareceitaCofins = int(l.Inteiro(QStringLiteral("idNatReceitaCOFINS")));
        item->CstPis = TextToInteger(l.Texto(QStringLiteral("cstPIS")));
        item->BasecalculoPis = l.Decimal(QStringLiteral("bcPIS"));
        item->TipocalculoPis = TTipoCalculoPce::Percentual;
        item->AliquotaPisPer = l.Decimal(QStringLiteral("pPIS"));
        item->NaturezareceitaPis = int(l.Inteiro(QStringLiteral("idNatReceitaPIS")));
        cupom.LstPCE().Add(item.release());
    }
}

void TCPE::GerarCFI(TCpeDto &cupom)
{
    TListCFI &grupos = cupom.LstCFI();
    for (const TPceDto *item : cupom.LstPCE()) {
        TCfiDto *grupo = nullptr;
        if (EhSimples) {
            grupo = grupos.Find(item->Cfop, item->CstPis >= 4 && item->CstPis <= 8,
                                item->CstCofins >= 4 && item->CstCofins <= 8, item->Aliquota);
        } else {
            grupo = grupos.Find(item->Cfop);
        }
        if (!grupo) {
            auto novo = std::make_unique<TCfiDto>(EhSimples, CstComOrigem);
            novo->CstPis = item->CstPis;
            novo->CstCofins = item->CstCofins;
            novo->CFOP = item->Cfop;
            novo->Aliquota = item->Aliquota;
            novo->Uf = UFEmpresa;
            novo->SubstituicaoIcms = CFOPsST.contains(QString::number(item->Cfop));
            novo->SubstituicaoCofins = novo->CofinsMonofasico = item->CstCofins == 4;
            novo->SubstituicaoPisPasep = novo->PisMonofasico = item->CstPis == 4;
            novo->Csta = item->Origem;
            novo->Cstb = item->CstB;
            novo->Codigosituacao = 0;
            novo->Csosn = item->Csosn;
            grupo = novo.release();
            grupos.Add(grupo);
        }
        const Currency liquido = item->GetValorLiquido();
        grupo->Valor += liquido;
        const Currency icms = item->GetValorIcms();
        if (icms > Currency()) {
            grupo->IcmsDebitado += icms;
            grupo->Basecalculo += item->Basecalculo;
        } else {
            grupo->Outras += liquido;
        }
    }
}

void TCPE::GerarFPC(TCpeDto &cupom)
{
    const QList<UBaseFortes::TLinhaFortes> contas = m_lotePagamentos.Linhas(cupom.IdMovimentacao);

    const Currency liquido = cupom.GetValorTotalLiquido();
    Currency trocoAColocar = cupom.Troco;
    Currency totalPago;
    TFpcDto *ultimo = nullptr;
    for (const UBaseFortes::TLinhaFortes &l : contas) {
        if (!(totalPago < liquido + cupom.Troco)) {
            break;
        }
        auto pagamento = std::make_unique<TFpcDto>();
        pagamento->FormaPagamento = quint8(l.Inteiro(QStringLiteral("tPag")));
        pagamento->Valor = l.Decimal(QStringLiteral("valor"));
        const qint64 bandeira = UBaseFortes::InteiroOu(l.Texto(QStringLiteral("codigoBandeira")), 0);
        pagamento->Bandeira = (bandeira >= 0 && bandeira <= 4) ? quint8(bandeira) : quint8(99);
        // The change joins the first payment larger than it, whatever its kind.
        if (trocoAColocar > Currency() && l.Decimal(QStringLiteral("valor")) > trocoAColocar) {
            pagamento->Valor += trocoAColocar;
            trocoAColocar = Currency();
        }
        totalPago += pagamento->Valor;
        ultimo = pagamento.get();
        cupom.LstFPC().Add(pagamento.release());
    }

    if (!ultimo) {
        auto dinheiro = std::make_unique<TFpcDto>();
        dinheiro->FormaPagamento = 1;
        dinheiro->Valor = liquido;
        cupom.LstFPC().Add(dinheiro.release());
        cupom.Troco = Currency();
    } else {
        if (trocoAColocar > Currency()) {
            cupom.Troco = Currency();
        }
        // The lines are written in cents: the last payment closes the difference between the
        // written payments and the written net total plus change, rounded once.
        const Currency alvo = (liquido + cupom.Troco).rounded(2);
        Currency escritos;
        for (const TFpcDto *p : cupom.LstFPC()) {
            if (p != ultimo) {
                escritos += p->Valor.rounded(2);
            }
        }
        ultimo->Valor = alvo - escritos;
    }

    // The payments as written must add up to the net total plus the change as written.
    Currency soma;
    for (const TFpcDto *p : cupom.LstFPC()) {
        soma += p->Valor.rounded(2);
    }
    if (soma != (liquido + cupom.Troco).rounded(2)) {
        Erros->append(QStringLiteral("FPC ") + NomeCupom(cupom) + QStringLiteral(" pagamentos de ") + soma.toFixed(2) +
                      QStringLiteral(" diferem do total do cupom com o troco"));
    }
}
