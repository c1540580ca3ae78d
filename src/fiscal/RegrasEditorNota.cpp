#include "fiscal/RegrasEditorNota.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"

#include <QLatin1Char>
#include <QStringList>

namespace RegrasEditorNota {

QString DigitosCfop(const QString &uf, const QString &ufEmpresa)
{
    if (uf == QLatin1String("EX")) {
        return QStringLiteral("37");
    }
    if (uf.isEmpty() || uf == ufEmpresa) {
        return QStringLiteral("15");
    }
    return QStringLiteral("26");
}

QString ConferirCfop(const QString &tpNota, const QString &uf, const QString &ufEmpresa, const QString &codCfop)
{
    if (tpNota.toUpper() != QLatin1String("NFE")) {
        return {};
    }
    const QString primeiro = codCfop.left(1);
    const auto aceita = [&primeiro](const char *digitos) {
        return !primeiro.isEmpty() && QLatin1String(digitos).contains(primeiro);
    };
    if (uf == QLatin1String("EX")) {
        return aceita("37") ? QString() : QStringLiteral("CFOP inválido para operação no exterior.");
    }
    // A note without a state is taken as one of the company's state, as its CFOP list is.
    if (uf.isEmpty() || uf == ufEmpresa) {
        return aceita("15") ? QString() : QStringLiteral("CFOP inválido para operação dentro do estado.");
    }
    return aceita("26") ? QString() : QStringLiteral("CFOP inválido para operação fora do estado.");
}

QStringList ListaCfops(TConexao &conexao, qint64 idNatOp, const QString &uf, const QString &ufEmpresa)
{
    const QString digitos = DigitosCfop(uf, ufEmpresa);
    TDataSet q(&conexao);
    q.SetSQL(QStringList{
        QStringLiteral("SELECT codCFOP, descricao"),
        QStringLiteral("FROM cfops"),
        QStringLiteral("WHERE"),
        QStringLiteral("  idNatOp= :idNatOp"),
        QStringLiteral("AND SUBSTRING(codCFOP, 1, 1) IN (:d1, :d2)"),
        QStringLiteral("ORDER BY codCFOP"),
    });
    q.SetParam(QStringLiteral("idNatOp"), idNatOp);
    q.SetParam(QStringLiteral("d1"), digitos.mid(0, 1));
    q.SetParam(QStringLiteral("d2"), digitos.mid(1, 1));
    q.Open();
    QStringList itens;
    for (q.First(); !q.Eof(); q.Next()) {
        itens << QStringLiteral("[") + q.FieldByName(QStringLiteral("codCFOP"))->AsString() + QStringLiteral("]  ") +
                     q.FieldByName(QStringLiteral("descricao"))->AsString();
    }
    return itens;
}

int ProximoItem(TDataSet &itens)
{
    if (!itens.Active() || itens.IsEmpty()) {
        return 1;
    }
    const int atual = itens.RecNo();
    int maior = 0;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        maior = qMax(maior, itens.FieldByName(QStringLiteral("idItem"))->AsInteger());
    }
    itens.SetRecNo(atual);
    return maior + 1;
}

TEstoqueItem EstoqueDoItem(TConexao &conexao, qint64 idMovimentacao, int idItem, qint64 idProduto)
{
    TEstoqueItem r;
    TDataSet q(&conexao);
    // The stock row is locked before the other items are summed: a second workstation saving an
    // item of the same product waits here until this save ends.
    q.SetSQL(QStringList{
        QStringLiteral("SELECT p.tpManufatura, pe.estoque"),
        QStringLiteral("FROM produtos AS p"),
        QStringLiteral("  LEFT JOIN produtos_estoque pe ON (pe.idProduto = p.idProduto)"),
        QStringLiteral("WHERE p.idProduto = :idProduto"),
        QStringLiteral("FOR UPDATE"),
    });
    q.SetParam(QStringLiteral("idProduto"), idProduto);
    q.Open();
    if (q.IsEmpty()) {
        return r;
    }
    r.Encontrado = true;
    r.TpManufatura = q.FieldByName(QStringLiteral("tpManufatura"))->AsString();
    r.Estoque = q.FieldByName(QStringLiteral("estoque"))->AsCurrency();
    TDataSet s(&conexao);
    s.SetSQL(QStringList{
        QStringLiteral("SELECT COALESCE(SUM(i.qtde), 0) AS qtde"),
        QStringLiteral("FROM itens AS i"),
        QStringLiteral("WHERE i.idProduto = :idProduto AND i.idMovimentacao = :idMovimentacao"),
        QStringLiteral("  AND i.idItem <> :idItem AND COALESCE(i.cancelado, 'N') <> 'S'"),
    });
    s.SetParam(QStringLiteral("idProduto"), idProduto);
    s.SetParam(QStringLiteral("idMovimentacao"), idMovimentacao);
    s.SetParam(QStringLiteral("idItem"), idItem);
    s.Open();
    r.Estoque = r.Estoque - s.FieldByName(QStringLiteral("qtde"))->AsCurrency();
    return r;
}

QString MensagemEstoque(const Currency &estoque, const Currency &qtde)
{
    if (estoque >= qtde) {
        return {};
    }
    return QStringLiteral("Só existem ") + estoque.toFixed(3, QLatin1Char(',')) +
           QStringLiteral(" unidades disponíveis.");
}

void CalcularImpostosItem(TDataSet &) {}

bool GravarSeriesItem(TDataSet &, const QString &)
{
    return true;
}

void AtualizarTotais(TDataSet &, TDataSet &) {}

void AplicarNatureza(TDataSet &, TDataSet &) {}

bool ValidarNota(TDataSet &)
{
    return true;
}

} // namespace RegrasEditorNota
