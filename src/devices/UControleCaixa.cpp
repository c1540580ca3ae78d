#include "devices/UControleCaixa.h"

#include "core/Exception.h"

#include <QString>
#include <memory>

namespace {

std::unique_ptr<TControleCaixa> &UControleCaixa_Instance()
{
    static std::unique_ptr<TControleCaixa> instance;
    return instance;
}

} // namespace

TControleCaixa *TControleCaixa::GetInstance(TConexao *conexao)
{
    std::unique_ptr<TControleCaixa> &instance = UControleCaixa_Instance();
    if (!instance) {
        if (!conexao) {
            throw Exception(QStringLiteral("TControleCaixa.GetInstance: \rInforme a conexão."));
        }
        instance.reset(new TControleCaixa(conexao));
    }
    return instance.get();
}

void TControleCaixa::DeleteInstance()
{
    UControleCaixa_Instance().reset();
}

bool TControleCaixa::Exists()
{
    return UControleCaixa_Instance() != nullptr;
}
