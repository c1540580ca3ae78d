#include "accountingexport/UEstoqueFortes.h"

#include "accountingexport/UBaseFortes.h"
#include "accountingexport/UFortes.h"
#include "accountingexport/URegCAB.h"
#include "accountingexport/URegGRP.h"
#include "accountingexport/URegIIV.h"
#include "accountingexport/URegNOP.h"
#include "accountingexport/URegPRO.h"
#include "accountingexport/URegUND.h"
#include "core/ErrorLog.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UMensagens.h"
#include "core/uCalculo.h"
#include "core/ufrmStatus.h"

#include <QSaveFile>
#include <QVariantMap>

Currency TLinhaInventario::BaseCalculo() const
{
    return TCalculo::ArredondamentoProduto(ValorUn, Estoque, -2);
}

Currency TLinhaInventario::Valor() const
{
    return TCalculo::ArredondamentoProduto(BaseCalculo(), Aliquota / Currency(100), -2);
}

namespace EstoqueFortes {

QList<TLinhaInventario> FiltrarInventario(TConexao &conexao, const QDate &data, const QStringList &codigos,
                                          bool cstCadastro, bool precoCusto)
{
    QVariantMap p{{QStringLiteral("data"), data}};
    QStringList marcas;
    for (int i = 0; i < codigos.size(); ++i) {
        const QString nome = QStringLiteral("c%1").arg(i);
        marcas << QLatin1Char(':') + nome;
        p.insert(nome, codigos.at(i));
    }
    const QString lista = QLatin1Char('(') + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    const bool comCodigos = !codigos.isEmpty();

    // One entry item per product gives the freight, expenses and IPI of the cost price: the
    // latest one.
    const QString preco =
        precoCusto ? QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM itens ie JOIN movimentacao me ON "
                                    "me.idMovimentacao = ie.idMovimentacao WHERE ie.idProduto = p.idProduto AND "
                                    "me.modoMov = 'E' AND me.stMov = 'E') THEN p.valCompra + COALESCE((SELECT "
                                    "(ie.valFrete + ie.valOutrasDespesas + ie.vIPI) / ie.qtde FROM itens ie JOIN "
                                    "movimentacao me ON me.idMovimentacao = ie.idMovimentacao WHERE ie.idProduto = "
                                    "p.idProduto AND me.modoMov = 'E' AND me.stMov = 'E' ORDER BY "
                                    "ie.idMovimentacaoItem DESC LIMIT 1), 0) END")
                   : QStringLiteral("p.valCompra");
    const QString sql =
        QStringLiteral("SELECT p.idProduto, p.nome, p.un, p.cstICMS, p.pICMS, ") + preco +
        QStringLiteral(" AS Preco, COALESCE((SELECT SUM(CASE WHEN m.modoMov = 'E' THEN i.qtde ELSE -i.qtde END) "
                       "FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao LEFT JOIN cfops c "
                       "ON c.codCfop = i.codCfop WHERE i.idProduto = p.idProduto AND m.stMov = 'E' AND "
                       "i.cancelado = 'N' AND (c.estoque = 0 OR i.codCfop IS NULL OR i.codCfop = '') AND "
                       "m.dtMovimentacao <= :data") +
        (!cstCadastro && comCodigos ? QStringLiteral(" AND i.cstICMS IN ") + lista : QString()) +
        QStringLiteral("), 0) - COALESCE((SELECT SUM(ic.qtde) FROM itens_composicao ic JOIN movimentacao mc ON "
                       "mc.idMovimentacao = ic.idMovimentacao WHERE ic.idProduto = p.idProduto AND "
                       "mc.dtMovimentacao <= :data), 0) AS estoqueCalc FROM produtos p LEFT JOIN grupo_produtos g "
                       "ON g.idgrupoProduto = p.idgrupoProduto") +
        (cstCadastro && comCodigos ? QStringLiteral(" WHERE p.cstICMS IN ") + lista : QString()) +
        QStringLiteral(" HAVING estoqueCalc > 0 ORDER BY p.idProduto");

    QList<TLinhaInventario> linhas;
    for (const UBaseFortes::TLinhaFortes &r : UBaseFortes::ConsultarFortes(conexao, sql, p)) {
        TLinhaInventario l;
        l.IdProduto = r.Inteiro(QStringLiteral("idProduto"));
        l.Nome = r.Texto(QStringLiteral("nome"));
        l.Unidade = r.Texto(QStringLiteral("un"));
        l.CstIcms = r.Texto(QStringLiteral("cstICMS"));
        l.Estoque = r.Decimal(QStringLiteral("estoqueCalc"));
        l.ValorUn = r.Decimal(QStringLiteral("Preco"));
        l.Aliquota = r.Decimal(QStringLiteral("pICMS"));
        linhas << l;
    }
    return linhas;
}

TReturnObjLst<TIivDto> MontarListaIIV(const QList<TLinhaInventario> &linhas, bool empresaEhSimples, const QString &cnpj,
                                      const QDate &data, const QString &motivo)
{
    TReturnObjLst<TIivDto> r;
    auto lista = std::make_shared<TObjLst<TIivDto>>(true);
    for (const TLinhaInventario &l : linhas) {
        if (!(l.ValorUn > Currency())) {
            r.Mensage =
                QStringLiteral("O valor unitário do produto ") + l.Nome + QStringLiteral(" deve ser maior que zero.");
            return r;
        }
        if (!(l.Estoque > Currency())) {
            r.Mensage = QStringLiteral("O estoque do produto ") + l.Nome + QStringLiteral(" deve ser maior que zero.");
            return r;
        }
        auto *item = new TIivDto(empresaEhSimples);
        item->Estabelecimento = cnpj.mid(8, 4);
        item->Data = data;
        item->Produto = l.IdProduto;
        item->Quantidade = l.Estoque;
        item->Unidade = l.Unidade;
        item->ValorUnitario = l.ValorUn;
        item->Motivo = motivo;
        item->Csta = l.CstIcms.left(1);
        item->Cstb = l.CstIcms.right(2);
        item->BaseCalculoIcms = l.BaseCalculo();
        item->AliquotaIcms = l.Aliquota;
        item->ValorIcms = l.Valor();
        item->CodSitTribCSOSN = 0;
        item->CSOSN = int(UBaseFortes::InteiroOu(l.CstIcms, 0));
        lista->Add(item);
    }
    r.Value = lista;
    r.HasError = false;
    return r;
}

Currency Total(const QList<TLinhaInventario> &linhas)
{
    Currency total;
    for (const TLinhaInventario &l : linhas) {
        total += l.BaseCalculo();
    }
    return total;
}

} // namespace EstoqueFortes

TEstoqueFortes::TEstoqueFortes(TConexao &conexao)
    : CAB(std::make_unique<TCAB>()), GRP(std::make_unique<TGRP>(conexao)), UND(std::make_unique<TUND>(conexao)),
      NOP(std::make_unique<TNOP>(conexao)), PRO(std::make_unique<TPRO>(conexao)), IIV(std::make_unique<TIIV>())
{
}

TEstoqueFortes::~TEstoqueFortes() = default;

QString TEstoqueFortes::Salvar(const QString &Caminho)
{
    if (!TFortes::NomeValido(CodigoFortes)) {
        throw Exception(QStringLiteral("TEstoqueFortes.Salvar: o código da empresa deve ter apenas letras, números, "
                                       "\"-\" e \"_\"."));
    }
    const QString caption = QStringLiteral("Fortes - Inventário");
    CAB->NomeSistemaOrigem = NomeSistemaOrigem;
    CAB->CodigoFortes = CodigoFortes;
    CAB->DataInicio = DataInicio;
    CAB->DataFim = DataFim;
    CAB->Comentario = Comentario;
    UND->DtFim = DataFim;
    PRO->Tipo = TTipoPRO::tpInventario;
    PRO->SetListaIIV(fLstIIV);
    IIV->SetListaIIV(fLstIIV);

    struct TFecha
    {
        ~TFecha() { HideProgress(); }
    } fecha;
    ShowProgress(caption, QStringLiteral("Iniciando Exportação"), QStringLiteral("..."), 6);
    PausaFortes(PausaInicio);
    const std::pair<UBaseFortes::TEscritorFortes *, const char *> registros[] = {
        {CAB.get(), "Gerando Cabeçalho"},
        {GRP.get(), "Gerando Registro de Grupos de Produtos"},
        {UND.get(), "Gerando Registros de Unidades"},
        {NOP.get(), "Gerando Registro de Naturezas de Operação"},
        {PRO.get(), "Gerando Registro de Produtos"},
    };
    for (const auto &[escritor, titulo] : registros) {
        ShowProgress(caption, QString::fromUtf8(titulo), QString(), 0);
        escritor->Gerar();
        StepProgress(PausaPasso);
    }
    ShowProgress(caption, QStringLiteral("Gerando Inventário"), QString(), 0);
    IIV->Gerar();
    StepProgress(PausaPasso);

    Erros.clear();
    for (const auto &registro : registros) {
        if (const QStringList *e = registro.first->GetStrErros()) {
            Erros << *e;
        }
    }
    QStringList linhas;
    for (const auto &registro : registros) {
        linhas << *registro.first;
    }
    linhas << *IIV;
    linhas << QStringLiteral("TRA|") + QString::number(linhas.size() + 1);
    const QString arquivo = Caminho + CodigoFortes + QLatin1Char('_') + DataFim.toString(QStringLiteral("ddMMyyyy")) +
                            QStringLiteral(".fs");
    QStringList semForma;
    const QByteArray bytes = TFortes::Codificar(linhas, semForma);
    for (const QString &s : semForma) {
        Erros << QStringLiteral("IIV: caractere sem forma em Windows-1252, ") + s;
    }

    if (Erros.isEmpty()) {
        QSaveFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            throw Exception(QStringLiteral("TEstoqueFortes.Salvar: não foi possível gravar o arquivo ") + arquivo +
                            QStringLiteral(": ") + f.errorString());
        }
        ShowProgress(caption, QStringLiteral("Exportação concluída com Sucesso!"), QString(), 0);
        if (ShowMessageBox(QStringLiteral("Local do arquivo:\r") + arquivo + QStringLiteral("\r\r") +
                               QStringLiteral("Deseja ir para o local do arquivo?"),
                           QStringLiteral("Arquivo gerado com sucesso!"),
                           MsgFlags::InformationYesNo) == MsgResult::Yes) {
            ShowInExplorer(arquivo);
        }
        return arquivo;
    }

    ShowProgress(caption, QStringLiteral("Erro ao Exportar Aquivo SPED!"), QString(), 0);
    const QString arquivoErros = SaveToLogFolder(QStringLiteral("fortes.txt"), Erros);
    if (ShowMessageBox(QStringLiteral("O arquivo de erros foi gerado.\r\r") +
                           QStringLiteral("Deseja ir para o local do arquivo?"),
                       QStringLiteral("Arquivo de erros"), MsgFlags::Warning | 4) == MsgResult::Yes) {
        ShowInExplorer(arquivoErros);
    }
    return QString();
}
