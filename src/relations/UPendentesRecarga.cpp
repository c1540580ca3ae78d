#include "relations/UPendentesRecarga.h"

#include "core/UConexao.h"
#include "core/UMensagens.h"

#include <QLocale>

TPendentesRecarga::TPendentesRecarga(TConexao &conexao, TRegargaOnline &recarga)
    : m_conexao(conexao), m_recarga(recarga)
{
}

void TPendentesRecarga::Atualizar(const QDate &dia)
{
    Linhas.clear();
    TRVConsultaPendentes consulta(m_conexao);
    consulta.Data = QDateTime(dia, QTime(0, 0));
    const QLocale local;
    ShowMessageBox(QStringLiteral("Consultando data: ") + local.toString(dia, QLocale::ShortFormat), QString(), 0);
    std::unique_ptr<TRetorno> r = m_recarga.ConsultaPendentes(consulta);
    if (auto *erro = dynamic_cast<TRVRetornoErro *>(r.get())) {
        ShowMessageBox(QStringLiteral("Erro: ") + erro->Mensagem, QString(), 0);
        return;
    }
    auto *p = dynamic_cast<TRVRetornoPendentes *>(r.get());
    if (!p) {
        return;
    }
    for (const auto &t : p->Pendentes) {
        TLinhaPendenteRecarga l;
        l.IDVenda = t->Compra;
        l.Data = local.toString(t->Data.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                 local.toString(t->Data.time(), QLocale::LongFormat);
        l.Face = t->Face;
        l.Valor = t->Valor;
        l.NSU = QString::number(t->NSU);
        l.DDD = t->DDD;
        l.Fone = t->Fone;
        l.Loja = t->Loja;
        l.Operadora = QString::number(t->Operadora);
        Linhas << l;
    }
}

void TPendentesRecarga::Marcar(int linha)
{
    if (linha < 0 || linha >= Linhas.size()) {
        return;
    }
    int &f = Linhas[linha].Finalizar;
    f = f + 1 > 2 ? 0 : f + 1;
}

void TPendentesRecarga::Enviar()
{
    TRVVenda venda(m_conexao);
    for (const TLinhaPendenteRecarga &l : Linhas) {
        if (l.Finalizar != 1 && l.Finalizar != 2) {
            continue;
        }
        venda.Compra = l.IDVenda;
        const bool confirmar = l.Finalizar == 1;
        ShowMessageBox((confirmar ? QStringLiteral("Confirmando venda: ") : QStringLiteral("Cancelando venda: ")) +
                           QString::number(l.IDVenda),
                       QString(), 0);
        venda.Finalizar(confirmar ? TRVAcaoFinalizar::ConfirmarVenda : TRVAcaoFinalizar::CancelarVenda);
    }
}
