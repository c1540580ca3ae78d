#include "devices/UTEFFactory.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "devices/UDPOS.h"
#include "devices/USITEF.h"

#include <QCoreApplication>

std::unique_ptr<ATEF> TTEFFactory::GetTTEF(TConexao &conexao)
{
    try {
        TTEF *tef = TConfigIni::GetInstance()->TEF();
        QString softwareHouse = CfgText(conexao, Cfg::TEF_NomeSoftwareHouse, QCoreApplication::applicationName());
        if (softwareHouse.trimmed().isEmpty()) {
            softwareHouse = QCoreApplication::applicationName();
        }
        const QString versao = GetFileVersion();
        // A transaction of a run that stopped is confirmed when its sale was committed with it.
        const auto vendaGravada = [&conexao](const TTransacaoEfetuada &t) {
            return VendaGravadaComTransacao(conexao, t);
        };
        // One whose sale's CF-e is still in a device that has not answered stays pending, and the
        // operator is told which.
        QStringList indecisas;
        const auto indecisa = [&conexao, &indecisas](const TTransacaoEfetuada &t) {
            const bool r = VendaIndecisaComTransacao(conexao, t);
            if (r && !indecisas.contains(t.NumeroControle())) {
                indecisas << t.NumeroControle();
                ShowMessageBox(QStringLiteral("A transação TEF %1 da venda %2 ficou pendente: o CF-e da venda foi "
                                              "enviado ao SAT/MFe, que ainda não informou se o emitiu.\rFinalize a "
                                              "venda para que a transação seja confirmada ou desfeita.")
                                   .arg(t.NumeroControle())
                                   .arg(t.IdVenda()),
                               QStringLiteral("TEF"), MsgFlags::Warning);
            }
            return r;
        };
        switch (tef->Tipo()) {
        case 0: {
            auto cliente = std::make_unique<TDPOS>();
            // The file first: what a committed sale paid is confirmed, then the library undoes
            // whatever else it still holds of a sale that a stop interrupted.
            cliente->GetTransacoesEfetuadas().LerArquivo();
            cliente->RetomarPendentes(vendaGravada, indecisa);
            cliente->InicializaDia();
            cliente->IdentificacaoAutomacaoComercial(softwareHouse, versao);
            return cliente;
        }
        case 1: {
            const QString aviso = AvisoAmbienteTesteSiTef(CfgText(conexao, Cfg::TEF_CodigoLoja), tef->NumeroTerminal());
            if (!aviso.isEmpty()) {
                ShowMessageBox(aviso, QStringLiteral("TEF"), MsgFlags::Warning);
            }
            auto cliente = std::make_unique<TSITEF>(conexao);
            cliente->IdentificacaoAutomacaoComercial(softwareHouse, versao);
            cliente->InicializaDia();
            cliente->GetTransacoesEfetuadas().LerArquivo();
            cliente->RetomarPendentes(vendaGravada, indecisa);
            return cliente;
        }
        default:
            return nullptr;
        }
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TTEFFactory.GetTTEF: ") + e.message());
    }
}
