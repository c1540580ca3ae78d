/*
 * Turns a list of supplier codes that have no product yet into editable rows, checks them and
 * saves each one as a link between supplier, code and product. Linhas builds the rows;
 * MarcarCadastrar, Editavel and FatorDigitado hold the editing rules; Gravar is meant to run once
 * Verificar has reported no failure. Gravar goes back through a row's Index to the list entry it
 * came from, so the list must keep its order between building the rows and saving them. A row
 * marked for registration goes through CadastrarProduto, which reuses a matching product before it
 * creates one.
 */
#include "purchasing/UFornecedorProduto.h"

#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"
#include "fiscal/uSqlParametros.h"
#include "registries/Blo.Impostos.h"
#include "registries/Blo.Produtos.h"
#include "registries/Dto.Impostos.h"
#include "registries/Dto.Produtos.h"

#include <QDate>
#include <QLocale>
#include <QSqlQuery>
#include <QVariant>
#include <exception>

namespace P = uSqlParametros;

namespace {

using Col = TColunaFornecedorProduto;

// The first product of a lookup over produtos; 0 when none, the lookup's message on failure.
TReturnInt64 UFornecedorProduto_Primeiro(TConexao &conexao, const QString &coluna, const QString &valor)
{
    // HasError is switched off only after the lookup succeeded; the failure return fills in just
    // the message and leaves the flag as constructed.
    TReturnInt64 r;
    Blo::Produtos::TProdutosBlo blo(&conexao);
    const TReturnObjLst<TProdutosDto> lidos = blo.SelectBy(coluna, valor);
    if (lidos.HasError) {
        r.Mensage = lidos.Mensage;
        return r;
    }
    r.HasError = false;
    // Finding nothing is a success, not an error: callers tell a hit from a miss by Value being
    // above 0.
    if (lidos.Value && !lidos.Value->IsEmpty()) {
        r.Value = lidos.Value->First()->IdProduto.Value();
    }
    return r;
}

QString UFornecedorProduto_Maiusculas(const QString &texto)
{
    // Uses the Brazilian Portuguese locale explicitly, so the result does not depend on the
    // workstation's own language settings.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toUpper(texto);
}

} // namespace

namespace FornecedorProduto {

QList<TLinhaFornecedorProduto> Linhas(const TListaFornecedorProduto &lista)
{
    QList<TLinhaFornecedorProduto> linhas;
    for (qsizetype i = 0; i < lista.Count(); ++i) {
        const TFornecedorProduto &e = *lista.Items(i);
        // Only the last added row is compared, so repeats collapse only when adjacent: codes A, A,
        // B, A of one supplier give three rows, with Index 0, 2 and 3.
        if (!linhas.isEmpty() && linhas.last().Codigo == e.fCodigo && linhas.last().IdPessoa == e.fIdFor) {
            continue;
        }
        TLinhaFornecedorProduto l;
        l.NumeroNF = e.fNumNf;
        l.IdPessoa = e.fIdFor;
        l.RazaoSocial = e.fNomeFor;
        l.Codigo = e.fCodigo;
        l.Descricao = e.fDescricao;
        // The position in the list, not in the rows: the two drift apart as soon as a repeat is
        // skipped, and Gravar uses this one to fetch the entry's barcode, NCM and purchase value.
        l.Index = i;
        linhas << l;
    }
    return linhas;
}

void MarcarCadastrar(TLinhaFornecedorProduto &linha, bool marcado)
{
    linha.Cadastrar = marcado;
    // A marked row must hold no product, because Editavel opens the registration cells and Gravar
    // registers only while IdProduto is not above 0. Description and factor survive the tick, and
    // unticking restores nothing that was cleared.
    if (marcado) {
        linha.IdProduto = 0;
        linha.Nome.clear();
        linha.IdGrupo = 0;
        linha.Un.clear();
        linha.ValVenda = Currency();
    }
}

bool Editavel(const TLinhaFornecedorProduto &linha, TColunaFornecedorProduto coluna)
{
    // The factor belongs to the link, so it can be edited as soon as the row has a product or will
    // get one. The other cells describe a product to be created and are closed once an existing
    // product is assigned.
    const bool temProduto = linha.IdProduto > 0;
    switch (coluna) {
    case Col::Cadastrar:
        return true;
    case Col::FatorConversao:
        return temProduto || linha.Cadastrar;
    case Col::Descricao:
    case Col::IdGrupo:
    case Col::Un:
    case Col::ValVenda:
        return linha.Cadastrar && !temProduto;
    default:
        return false;
    }
}

Currency FatorDigitado(const QString &texto, QString *mensagem)
{
    const QString t = texto.trimmed();
    bool ok = false;
    // A comma selects the Brazilian reading and its absence the SQL one, so "2,5" and "2.5" go
    // through different parsers.
    Currency v = t.contains(QLatin1Char(',')) ? Currency::fromBrazilian(t, &ok) : Currency::fromSql(t, &ok);
    // Unreadable text is turned into zero so that it falls through to the same message and the
    // same fallback of 1 as a typed zero or negative number.
    if (!ok) {
        v = Currency();
    }
    if (v > Currency()) {
        return v;
    }
    // Nothing is written to mensagem for a valid factor, so a caller reusing the string must clear
    // it beforehand.
    if (mensagem) {
        *mensagem = QStringLiteral("Fator de conversão não pode ser inferior a zero.");
    }
    return Currency(1);
}

TFalhaVerificacao Verificar(const QList<TLinhaFornecedorProduto> &linhas)
{
    TFalhaVerificacao f;
    // Fills the shared result and returns a copy, so each check can report and leave the pass in a
    // single statement.
    const auto falha = [&f](qsizetype i, Col c, const QString &m) {
        f.Linha = i;
        f.Coluna = c;
        f.Mensagem = m;
        return f;
    };
    // Stops at the first failing row, and within it at the first failing cell, so the caller can
    // move the focus there. An empty list passes, since Linha stays at -1.
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const TLinhaFornecedorProduto &l = linhas.at(i);
        const QString produto = QStringLiteral("O produto ") + l.Descricao;
        // Same condition as in Gravar: a row that already has a product needs no name, group, unit
        // or sale value, even if it is still ticked.
        const bool semProduto = l.IdProduto <= 0;
        if (semProduto && !l.Cadastrar) {
            return falha(i, Col::Cadastrar,
                         produto + QStringLiteral(" não esta relacionado com nenhum produto cadastrado ou marcado "
                                                  "para cadastro."));
        }
        if (semProduto) {
            if (l.Descricao.trimmed().isEmpty()) {
                return falha(i, Col::Descricao,
                             QStringLiteral("O produto ") + l.Codigo +
                                 QStringLiteral(" está marcado para cadastrar mas não tem um nome."));
            }
            if (l.IdGrupo <= 0) {
                return falha(i, Col::IdGrupo,
                             produto + QStringLiteral(" está marcado para cadastrar mas não tem um grupo selecionado."));
            }
            if (l.Un.trimmed().isEmpty()) {
                return falha(i, Col::Un,
                             produto + QStringLiteral(" está marcado para cadastrar mas não tem um unidade de medida "
                                                      "selecionada."));
            }
            if (l.ValVenda <= Currency()) {
                return falha(i, Col::ValVenda,
                             produto + QStringLiteral(" está marcado para cadastrar mas não tem um valor de venda."));
            }
        }
        // Checked for linked and newly registered rows alike, because the factor is stored with
        // every link and also divides the purchase value of a new product.
        if (l.FatorConversao <= Currency()) {
            return falha(i, Col::FatorConversao, produto + QStringLiteral(" não foi informado o fator de conversão."));
        }
    }
    return f;
}

TReturnInt64 CadastrarProduto(TConexao &conexao, const TLinhaFornecedorProduto &linha,
                              const TFornecedorProduto &entrada)
{
    TReturnInt64 r;
    // The capitalised name serves both the search and the new record, so a product registered here
    // can be found by the same description the next time.
    const QString nome = UFornecedorProduto_Maiusculas(linha.Descricao);
    if (!entrada.fCodBarras.isEmpty()) {
        // The barcode is tried before the name. A failed lookup and a hit both end the method: r
        // already carries either the message or the id of the product to reuse.
        r = UFornecedorProduto_Primeiro(conexao, QStringLiteral("produtos.codBarras"), entrada.fCodBarras);
        if (r.HasError || r.Value > 0) {
            return r;
        }
    }
    r = UFornecedorProduto_Primeiro(conexao, QStringLiteral("produtos.nome"), nome);
    if (r.HasError || r.Value > 0) {
        return r;
    }

    // The name lookup just left HasError false. The result is reset because the failure returns
    // below set only the message and would otherwise look like successes.
    r.Clear();
    TImpostosBlo impostos(&conexao);
    const TReturnObjLst<TImpostosDto> regras = impostos.SelectByNcm(entrada.fNcm);
    if (regras.HasError) {
        r.Mensage = regras.Mensage;
        return r;
    }
    const TImpostosDto *ent = nullptr;
    const TImpostosDto *sai = nullptr;
    if (regras.Value) {
        // Rules with operation "E" go to ent and all others to sai; if several share a side, the
        // last one wins. Both pointers refer to elements of regras, which therefore has to stay in
        // scope until the fields are copied.
        for (const TImpostosDto *regra : *regras.Value) {
            (regra->Operacao.Value() == QLatin1String("E") ? ent : sai) = regra;
        }
    }

    TProdutosDto p;
    // Read once, so the registration and update dates agree even when the save runs across
    // midnight.
    const QDate hoje = QDate::currentDate();
    p.Nome.SetValue(nome);
    p.IdgrupoProduto.SetValue(linha.IdGrupo);
    p.DtCadastro.SetValue(hoje);
    p.DtAtualizacao.SetValue(hoje);
    if (!entrada.fCodBarras.isEmpty()) {
        p.CodBarras.SetValue(entrada.fCodBarras);
    }
    p.Ncm.SetValue(entrada.fNcm);
    // The supplier's price is per supplier unit and the product's per stock unit: a box bought at
    // 60.00 with factor 12 is stored as 5.00. The test avoids dividing by zero when this method is
    // called without a prior Verificar.
    p.ValCompra.SetValue(linha.FatorConversao > Currency() ? entrada.fValCompra / linha.FatorConversao
                                                           : entrada.fValCompra);
    p.ValVenda.SetValue(linha.ValVenda);
    p.Un.SetValue(UFornecedorProduto_Maiusculas(linha.Un));
    // Without an entry rule for the NCM these fields are simply not set, and the product is
    // registered all the same.
    if (ent) {
        p.CstICMSEnt.SetValue(ent->CstICMS.Value());
        p.PRedICMSEnt.SetValue(ent->PRedICMS.Value());
        p.PICMSEnt.SetValue(ent->PICMS.Value());
        p.PAgrICMSSTEnt.SetValue(ent->PAgrICMSST.Value());
        p.PRedICMSSTEnt.SetValue(ent->PRedICMSST.Value());
        p.PICMSSTEnt.SetValue(ent->PICMSST.Value());
        p.CstPISEnt.SetValue(ent->CstPIS.Value());
        p.PPISEnt.SetValue(ent->PPIS.Value());
        p.CstCOFINSEnt.SetValue(ent->CstCOFINS.Value());
        p.PCOFINSEnt.SetValue(ent->PCOFINS.Value());
        p.CstIPIEnt.SetValue(ent->CstIPI.Value());
        p.PIPIEnt.SetValue(ent->PIPI.Value());
    }
    // The exit side also carries the revenue nature codes of PIS and COFINS, which have no
    // counterpart among the entry fields above.
    if (sai) {
        p.CstICMS.SetValue(sai->CstICMS.Value());
        p.PRedICMS.SetValue(sai->PRedICMS.Value());
        p.PICMS.SetValue(sai->PICMS.Value());
        p.PAgrICMSST.SetValue(sai->PAgrICMSST.Value());
        p.PRedICMSST.SetValue(sai->PRedICMSST.Value());
        p.PICMSST.SetValue(sai->PICMSST.Value());
        p.CstPIS.SetValue(sai->CstPIS.Value());
        p.PPIS.SetValue(sai->PPIS.Value());
        p.IdNatReceitaPIS.SetValue(sai->IdNatReceitaPIS.Value());
        p.NatReceitaPIS.SetValue(sai->NatReceitaPIS.Value());
        p.CstCOFINS.SetValue(sai->CstCOFINS.Value());
        p.PCOFINS.SetValue(sai->PCOFINS.Value());
        p.IdNatReceitaCOFINS.SetValue(sai->IdNatReceitaCOFINS.Value());
        p.NatReceitaCOFINS.SetValue(sai->NatReceitaCOFINS.Value());
        p.CstIPI.SetValue(sai->CstIPI.Value());
        p.PIPI.SetValue(sai->PIPI.Value());
    }
    // These four fields exist once per product rather than per direction, so the exit rule
    // supplies them and the entry rule only stands in when there is no exit rule.
    if (const TImpostosDto *nat = sai ? sai : ent) {
        p.NatComtribuicaoEstPIS.SetValue(nat->NatComtribuicaoEstPIS.Value());
        p.NatCreditoEstPIS.SetValue(nat->NatCreditoEstPIS.Value());
        p.NatComtribuicaoEstCOFINS.SetValue(nat->NatComtribuicaoEstCOFINS.Value());
        p.NatCreditoEstCOFINS.SetValue(nat->NatCreditoEstCOFINS.Value());
    }

    Blo::Produtos::TProdutosBlo blo(&conexao);
    // The business object works on the local p through a pointer, and the new id is read back from
    // p after Post, so p must outlive blo's use of it.
    blo.SetDto(&p);
    const TReturnBoolean gravado = blo.Post();
    if (gravado.HasError) {
        r.Mensage = gravado.Mensage;
        return r;
    }
    r.HasError = false;
    r.Value = p.IdProduto.Value();
    return r;
}

void ExcluirVinculo(TConexao &conexao, qint64 idPessoa, qint64 idProduto, const QString &codigo)
{
    // If a statement raises, Confirmar is not reached and the unit ends unconfirmed.
    TUnidadeTrabalho unidade(conexao);
    QSqlQuery q = P::NovaConsulta(conexao);
    // The code compared exactly (the column's collation ignores case): another code of the
    // supplier that differs only in case keeps its own link.
    P::Preparar(q, QStringLiteral("DELETE FROM fornecedor_produtos\n"
                                  "WHERE idPessoa = :pessoa AND idProduto = :produto\n"
                                  "  AND codFornecedor COLLATE utf8mb4_bin = :codigo"));
    q.bindValue(QStringLiteral(":pessoa"), idPessoa);
    q.bindValue(QStringLiteral(":produto"), idProduto);
    // Cut to 60 characters just as GravarVinculo does when storing; comparing the full text of a
    // longer code would never match its own row.
    q.bindValue(QStringLiteral(":codigo"), P::Texto(codigo.left(60)));
    P::Executar(q);
    unidade.Confirmar();
}

void GravarVinculo(TConexao &conexao, qint64 idPessoa, qint64 idProduto, Currency fator, const QString &codigo)
{
    TUnidadeTrabalho unidade(conexao);
    // Adds a row without looking for an existing one, so a caller replacing a link has to call
    // ExcluirVinculo first, or the same code is stored twice.
    const qint64 id = P::NovoId(conexao, QStringLiteral("fornecedor_produtos"));
    QSqlQuery q = P::NovaConsulta(conexao);
    P::Preparar(q, QStringLiteral("INSERT INTO fornecedor_produtos\n"
                                  "  (idFornecedorProduto, idPessoa, idProduto, codFornecedor, fatorConversao)\n"
                                  "VALUES (:id, :pessoa, :produto, :codigo, :fator)"));
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":pessoa"), idPessoa);
    q.bindValue(QStringLiteral(":produto"), idProduto);
    q.bindValue(QStringLiteral(":codigo"), P::Texto(codigo.left(60)));
    q.bindValue(QStringLiteral(":fator"), P::Moeda(fator));
    P::Executar(q);
    unidade.Confirmar();
}

TFalhaVerificacao Gravar(TConexao &conexao, QList<TLinhaFornecedorProduto> &linhas,
                         const TListaFornecedorProduto &lista)
{
    TFalhaVerificacao f;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        TLinhaFornecedorProduto &l = linhas[i];
        // The row's product and its link go together: a product registered without its link
        // would be found again by the next "Gravar", but a half-written row helps nobody.
        TUnidadeTrabalho unidade(conexao);
        if (l.Cadastrar && l.IdProduto <= 0) {
            // The default Index of -1 and a position beyond the list both stop here, before Items
            // is asked for an entry that does not exist.
            if (l.Index < 0 || l.Index >= lista.Count()) {
                f.Linha = i;
                f.Coluna = Col::Codigo;
                f.Mensagem = QStringLiteral("O produto ") + l.Codigo + QStringLiteral(" não está na lista.");
                return f;
            }
            // An early return from here leaves this row's unit unconfirmed, while rows handled in
            // earlier passes of the loop have already been confirmed by their own units.
            const TReturnInt64 p = CadastrarProduto(conexao, l, *lista.Items(l.Index));
            if (p.HasError) {
                f.Linha = i;
                f.Coluna = Col::Descricao;
                f.Mensagem = p.Mensage;
                return f;
            }
            l.IdProduto = p.Value;
        }
        // Deleting before inserting makes saving the same link again replace its factor instead of
        // adding a second row. Both calls open units of their own, which join the row's unit and
        // wait for its Confirmar.
        ExcluirVinculo(conexao, l.IdPessoa, l.IdProduto, l.Codigo);
        GravarVinculo(conexao, l.IdPessoa, l.IdProduto, l.FatorConversao, l.Codigo);
        unidade.Confirmar();
    }
    return f;
}

QStringList SqlBuscaProdutos()
{
    // The pieces come in the order select, from, where, order by. The parentheses around the OR
    // alternatives keep the active and manufacture conditions in force for each of them, and the
    // left join keeps products without a group in the result.
    return {
        QStringLiteral("SELECT p.idProduto AS `Id. Produto`, p.idgrupoProduto, g.tipo AS `Tipo`,"
                       " p.codBarras AS `Cod. Barras`, p.nome AS `Nome`, p.un AS `Unid.`,"
                       " p.valVenda AS `Val. Venda`, p.referencia AS `Referência`"),
        QStringLiteral("FROM produtos p LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
        QStringLiteral("WHERE p.tpManufatura = 'T' AND p.status = 'A'"
                       " AND (p.idProduto LIKE '%%' OR g.tipo LIKE '%%' OR p.codBarras LIKE '%%'"
                       " OR p.nome LIKE '%%' OR p.un LIKE '%%' OR p.referencia LIKE '%%')"),
        QStringLiteral("ORDER BY p.idProduto"),
    };
}

} // namespace FornecedorProduto
