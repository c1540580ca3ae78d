#include "fiscal/RegrasNfvc.h"

#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/uDtoAidfs.h"
#include "fiscal/uDtoMovimentacao.h"
#include "fiscal/uSqlParametros.h"

#include <QLocale>
#include <QSqlQuery>

#include <functional>

namespace RegrasNfvc {

TEntrada LerEntrada(const QString &texto)
{
    TEntrada e;
    const QString t = texto.trimmed().toUpper();
    const int estrela = int(t.indexOf(QLatin1Char('*')));
    QString codigo = t;
    e.Qtde = Currency(1);
    if (estrela >= 0) {
        bool ok = false;
        e.Qtde = Currency::fromBrazilian(t.left(estrela).trimmed(), &ok);
        if (!ok) {
            e.Qtde = Currency();
        }
        codigo = t.mid(estrela + 1);
    }
    bool ok = false;
    e.Codigo = codigo.trimmed().toLongLong(&ok);
    if (!ok) {
        e.Codigo = 0;
    }
    return e;
}

int ProximoItem(const TMovimentacao &documento)
{
    int proximo = 1;
    for (qsizetype i = 0; i < documento.Itens.Count(); ++i) {
        const int id = documento.Itens.GetObject(i)->IdItem;
        if (id >= proximo) {
            proximo = id + 1;
        }
    }
    return proximo;
}

bool DataAceitavel(const QDate &emissao, const QDate &hoje)
{
    return emissao.isValid() && emissao >= hoje.addMonths(-12) && emissao <= hoje.addMonths(12);
}

TResultado Conferir(const uBloMovimentacao::TMovimentacaoBlo &blo, const TNfvc &nota, const QDate &hoje)
{
    TResultado r;
    const auto recusa = [&r](const char *texto, TCampo campo) {
        r.Mensagem = QString::fromUtf8(texto);
        r.Campo = campo;
        return r;
    };
    if (nota.IdNatOp <= 0) {
        return recusa("Selecione uma Natureza de Operação.", TCampo::Natureza);
    }
    if (!nota.Aidf || nota.Aidf->IdAidf <= 0) {
        return recusa("Selecione um AIDF.", TCampo::Aidf);
    }
    if (nota.CodCfop.trimmed().isEmpty()) {
        return recusa("Selecione um CFOP.", TCampo::Cfop);
    }
    if (!DataAceitavel(nota.Emissao, hoje)) {
        return recusa("A data está fora do período aceitável", TCampo::Emissao);
    }
    if (!nota.Cancelada) {
        bool algum = false;
        const TMovimentacao &m = *blo.Registro();
        for (qsizetype i = 0; i < m.Itens.Count(); ++i) {
            algum = algum || m.Itens.GetObject(i)->Cancelado == QLatin1String("N");
        }
        if (!algum) {
            return recusa("Você deve adicionar pelo menos um item.", TCampo::Lancamento);
        }
    }
    const TReturnBoolean a = nota.Aidf->CanInsertInvoice(nota.Numero, nota.Emissao);
    if (!a.Value) {
        r.Mensagem = a.Mensage;
        r.Campo = TCampo::Aidf;
    }
    return r;
}

void Preencher(uBloMovimentacao::TMovimentacaoBlo &blo, const TNfvc &nota)
{
    blo.SetTipo(tnNFVC);
    blo.SetModo(mmSaida);
    blo.SetFinalidade(TFinNFe::Normal);
    TMovimentacao &m = *blo.Registro();
    m.StMov = nota.Cancelada ? QStringLiteral("C") : QStringLiteral("E");
    m.DtEmissao = m.DtMovimentacao = nota.Emissao;
    m.HrEmissao = m.HrMovimentacao = nota.Hora;
    m.DocProprio = QStringLiteral("S");
    m.IdNatOp = nota.IdNatOp;
    m.Aidf = nota.Aidf->Aidf;
    m.Especie = nota.Aidf->Especie;
    m.IdAidf = nota.Aidf->IdAidf;
    m.Serie = nota.Aidf->Serie;
    m.NumNf = nota.Numero;
}

TResultado Gravar(TConexao &conexao, uBloMovimentacao::TMovimentacaoBlo &blo, const TNfvc &nota,
                  const std::function<bool()> &confirmar)
{
    TResultado r;
    Preencher(blo, nota);
    // The authorisation's row held until the caller's commit or rollback: another save of this
    // number waits here and then finds the movement this one wrote.
    QSqlQuery q = uSqlParametros::NovaConsulta(conexao);
    uSqlParametros::Preparar(q, QStringLiteral("SELECT idAidf FROM aidfs WHERE idAidf = :id FOR UPDATE"));
    q.bindValue(QStringLiteral(":id"), nota.Aidf->IdAidf);
    uSqlParametros::Executar(q);
    const TReturnBoolean livre = blo.CanInsertInvoice();
    if (!livre.Value) {
        r.Mensagem = livre.Mensage;
        r.Erro = true;
        r.Campo = TCampo::Numero;
        return r;
    }
    if (confirmar && !confirmar()) {
        return r;
    }
    const TReturnBoolean g = blo.Gravar();
    if (g.HasError) {
        r.Mensagem = g.Mensage;
        r.Erro = true;
        r.Campo = TCampo::Numero;
        return r;
    }
    r.Gravado = true;
    return r;
}

} // namespace RegrasNfvc
